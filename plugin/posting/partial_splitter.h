// The article files of one post: the article written into a temporary file
// and, when the host's partial size asks for it, split into a series of
// "message/partial" articles (RFC 2046), each in a temporary file of its own.
//
// The series: every part carries the article's header without its
// References (the part header) with its own Message-Id, a Subject ending in
// " [k/n]" and "Content-Type: message/partial; number=k; total=n; id=<base
// Message-Id>"; part k > 1 has "References: " with the identifier of part
// k - 1. The first part's body begins with the inner header (the article's own
// Message-Id, Subject, MIME-* and Content-* fields) and an empty line; the
// parts' bodies joined in order give that inner header, the empty line and
// the article's body byte for byte (line ends normalised to CR LF).
//
// Cutting: while the remaining piece is larger than (P - 1) KB, it is cut
// just after the first CR LF at or after (P - 2) KB of it, found with 256-byte
// reads (each next read starts 8 bytes before the previous one ended).
//
// Defined behaviours where the plain rule has none:
// - partial sizes of 1 KB are raised to 2 KB, the smallest size the cut rule
//   is defined for (cuts then fall at the first line end of each piece);
// - a line that runs on to the end of the piece is never cut inside: the
//   piece that holds it stays the last part, larger than the partial size,
//   so no line is broken and nothing is lost;
// - the continuation lines of the replaced Content-Type field are dropped
//   (their parameters belonged to the original type);
// - a header without Content-Type gets the message/partial line appended,
//   so that every part is recognisable as one;
// - an article without Message-Id gets a generated series identifier for
//   the id parameter ("<" 32 random hexadecimal digits "@orvane.invalid>"),
//   so that a reader never joins parts of different series that share an
//   empty id; no Message-Id line is added.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "plugin/posting/temp_file_set.h"

namespace orvane::posting {

inline constexpr int kMinPartialSizeKb = 2;

// Writes `article` into a new temporary file in `folder` (the first entry of
// `files`) and, with `partialSizeKb` > 0, splits it as described above (the
// new parts follow in `files`). Fails when a file cannot be created or
// written; the files made so far stay in `files` (and go with it).
plat::TStatus WriteArticleFiles(std::string_view article, std::string_view folder,
                                int partialSizeKb, TTempFileSet& files);

// Splits the single file of `files` when it has partialSizeKb KB or more.
plat::TStatus SplitIntoPartials(TTempFileSet& files, int partialSizeKb);

// The identifier of part `index` (0 for the first): the base identifier with
// "." and the index inserted after its first p + 4 characters, p being the
// 1-based position of its first "." (0 when it has none); never after a
// closing ">".
std::string PartIdentifier(std::string_view baseId, int index);

}  // namespace orvane::posting

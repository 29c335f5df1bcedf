// The texts of the host's compose windows: the message a compose window
// starts with, its body as the editor keeps it, and what the host adds when
// the message is sent. Mail texts are header lines, an empty line and the
// body, with CR LF line ends.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace standin {

// The host's own mailer stamp, the "X-Mailer" of every new compose window.
inline constexpr std::string_view kHostMailer = "Velmo 2.00 (stand-in)";

// The message of a compose window without a parent mail: "To" (possibly
// empty) and the host's "X-Mailer", no body.
std::string NewComposeText(std::string_view to);

// The message of a compose window that answers `parentText`, the stored mail
// `parentMailId` (FOLDER?KEY): "To" is the parent's Reply-To, else its From;
// "Subject" is the parent's with "Re: " before it (once); "In-Reply-To" is the
// parent's Message-Id; "X-Velmo-Ref" is the host's reference to the parent
// (ParentReference); then "X-Mailer". No body. Fields the parent lacks are
// left out.
std::string ReplyComposeText(std::string_view parentText, std::string_view parentMailId);

// The host's reference to a stored mail as it writes it into "X-Velmo-Ref":
// the folder identifier, ">" and the key read as hexadecimal, in decimal
// ("news.mb/a/?0000001A" -> "news.mb/a/>26"). A mail identifier whose key is
// no hexadecimal number is returned as it is.
std::string ParentReference(std::string_view mailId);

// `text` with every LF that has no CR before it turned into CR LF.
std::string WithCrLf(std::string_view text);

// `mailText` with its body replaced by `body` (line ends made CR LF).
std::string ReplaceBody(std::string_view mailText, std::string_view body);

// What the host adds when it sends a message: a "Date" (`date`) and a
// "Message-Id" (`messageId`) when the message has none.
std::string CompleteForSending(std::string_view mailText, std::string_view date,
                               std::string_view messageId);

// A mail date (RFC 5322, in UTC): "Sat, 13 Jan 2024 09:05:03 +0000".
std::string MailDate(std::chrono::system_clock::time_point when);

}  // namespace standin

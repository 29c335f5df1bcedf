/*
 * ParseCommand takes the first word of a line, lower-cased, and walks the syntax table for entries
 * with that word, also matching the second word when an entry names a subword. The first matching
 * entry's Arguments kind decides how ParseArguments checks the rest and stores it in CommandArgs.
 * Blank lines and lines starting with "#" return OK with index -1. EscapeField and UnescapeField
 * convert between raw bytes and a one-line backslash form, and AnswerValue maps answer words to
 * button numbers.
 */
#include "standin/command.h"

#include <charconv>
#include <cstdio>

#include "standin/text_util.h"

namespace standin {

namespace {

// Splits off the first blank-separated word of `text`.
std::string NextWord(std::string_view* text) {
  std::string rest = Trim(*text);
  size_t end = rest.find_first_of(" \t");
  std::string word = rest.substr(0, end);
  // The word is searched for in the untrimmed view, so the leading blanks are consumed along with
  // it. When nothing is left the word is empty and the view stays as it was.
  size_t consumed = text->find(word) + word.size();
  *text = text->substr(std::min(consumed, text->size()));
  return word;
}

// A whole decimal number within [low, high].
bool ReadNumber(std::string_view text, int low, int high, int* number) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  *number = value;
  return true;
}

constexpr int kHighestComposeMode = 255;
constexpr int kLastButton = 3;

Status Usage(const CommandSyntax& syntax) {
  return Status::Error("usage: " + std::string(syntax.usage));
}

Status ParseArguments(const CommandSyntax& syntax, std::string_view rest, CommandArgs* args) {
  // The trimmed copy serves most kinds; kAnswers, kCompose and kNameValue take words off `rest`
  // instead.
  const std::string text = Trim(rest);
  switch (syntax.arguments) {
    case Arguments::kNothing:
      if (!text.empty()) return Usage(syntax);
      break;
    case Arguments::kText:
      if (text.empty()) return Usage(syntax);
      args->argument = text;
      break;
    case Arguments::kAnswers:
      for (std::string answer = NextWord(&rest); !answer.empty(); answer = NextWord(&rest)) {
        int value = AnswerValue(answer);
        if (value == 0) return Status::Error("unknown answer: " + answer);
        args->answers.push_back(value);
      }
      if (args->answers.empty()) return Usage(syntax);
      break;
    case Arguments::kCompose:
      // The first word must be a number from 0 to 255, and the rest, possibly empty, is the text:
      // "3 hello world" gives 3 and "hello world".
      if (!ReadNumber(NextWord(&rest), 0, kHighestComposeMode, &args->number)) {
        return Usage(syntax);
      }
      args->argument = Trim(rest);
      break;
    case Arguments::kHeader: {
      // The name is whatever precedes the first colon and must be a single word. The value after
      // the colon is unescaped; without a colon the value is left unset.
      const size_t colon = text.find(':');
      args->argument = Trim(text.substr(0, colon));
      if (args->argument.empty() || args->argument.find_first_of(" \t") != std::string::npos) {
        return Usage(syntax);
      }
      if (colon != std::string::npos) {
        std::string value;
        Status s = UnescapeField(Trim(text.substr(colon + 1)), &value);
        if (!s.ok()) return s;
        args->value = std::move(value);
      }
      break;
    }
    case Arguments::kBody:
      return UnescapeField(text, &args->argument);
    case Arguments::kButton:
      if (!ReadNumber(text, 1, kLastButton, &args->number)) return Usage(syntax);
      break;
    case Arguments::kNameValue:
      args->argument = NextWord(&rest);
      args->value = Trim(rest);
      if (args->argument.empty() || args->value->empty()) return Usage(syntax);
      break;
  }
  return Status::OK();
}

}  // namespace

// Matching ignores case. Abort and ignore have no word here, and 0 marks an unknown word.
int AnswerValue(std::string_view word) {
  const std::string lower = ToLower(word);
  if (lower == "ok") return 1;
  if (lower == "cancel") return 2;
  if (lower == "retry") return 4;
  if (lower == "yes") return 6;
  if (lower == "no") return 7;
  return 0;
}

Status ParseCommand(std::string_view line, std::span<const CommandSyntax> syntaxes, int* index,
                    CommandArgs* args) {
  *index = -1;
  *args = CommandArgs();
  std::string_view rest = line;
  const std::string word = ToLower(NextWord(&rest));
  if (word.empty() || word[0] == '#') return Status::OK();
  bool known = false;
  std::string subwords;
  std::string_view afterWord = rest;
  // The second word is read from a copy, so entries without a subword still receive it as part of
  // their arguments.
  const std::string subword = ToLower(NextWord(&afterWord));
  for (size_t i = 0; i < syntaxes.size(); ++i) {
    const CommandSyntax& syntax = syntaxes[i];
    if (syntax.word != word) continue;
    known = true;
    std::string_view arguments = rest;
    if (!syntax.subword.empty()) {
      // Subwords are collected before the comparison, so the final error can list every subword of
      // this word when none matches.
      subwords += (subwords.empty() ? "" : ", ") + std::string(syntax.subword);
      if (syntax.subword != subword) continue;
      arguments = afterWord;
    }
    // The first matching entry decides. An argument error is returned without trying later entries
    // with the same word, and args is reset so no partial values remain.
    Status s = ParseArguments(syntax, arguments, args);
    if (!s.ok()) {
      *args = CommandArgs();
      return s;
    }
    *index = static_cast<int>(i);
    return s;
  }
  if (!known) return Status::Error("unknown command: " + word);
  return Status::Error(word + " needs one of: " + subwords);
}

std::string EscapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Other control bytes and DEL become a backslash, "x" and two hex digits, while bytes from
        // 0x80 up are copied unchanged. UnescapeField turns every escape written here back into
        // its byte.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

Status UnescapeField(std::string_view text, std::string* out) {
  out->clear();
  out->reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    if (++i == text.size()) return Status::Error("a lone \\ ends the text");
    switch (text[i]) {
      case '\\':
        *out += '\\';
        break;
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      case 't':
        *out += '\t';
        break;
      case 'x': {
        unsigned value = 0;
        const char* first = text.data() + i + 1;
        // At most two characters are offered, and exactly two hex digits must parse, so a
        // backslash, "x" and a single digit at the end of the text is an error.
        const char* last = text.data() + std::min(i + 3, text.size());
        auto [end, error] = std::from_chars(first, last, value, 16);
        if (error != std::errc() || end != first + 2) {
          return Status::Error("\\x needs two hexadecimal digits");
        }
        *out += static_cast<char>(value);
        i += 2;
        break;
      }
      default:
        return Status::Error(std::string("unknown escape: \\") + text[i]);
    }
  }
  return Status::OK();
}

}  // namespace standin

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

// What follows a command's words.
enum class Arguments {
  kNothing,    // no argument
  kText,       // the rest of the line, required
  kAnswers,    // answer words, at least one
  kCompose,    // MODE [PARENT-MAIL]
  kHeader,     // NAME, or NAME: VALUE
  kBody,       // the rest of the line, escaped, may be empty
  kButton,     // 1, 2 or 3
  kNameValue,  // NAME VALUE
};

struct Syntax {
  std::string_view word;
  std::string_view subword;  // empty: the command has one word
  Arguments arguments;
  Command::Kind kind;
  std::string_view usage;
};

constexpr Syntax kSyntax[] = {
    {"poll", "", Arguments::kText, Command::Kind::kPoll, "poll MAILBOX"},
    {"select", "mailbox", Arguments::kText, Command::Kind::kSelectMailbox, "select mailbox ID"},
    {"select", "folder", Arguments::kText, Command::Kind::kSelectFolder, "select folder ID"},
    {"select", "mail", Arguments::kText, Command::Kind::kSelectMail, "select mail ID"},
    {"answer", "", Arguments::kAnswers, Command::Kind::kAnswer,
     "answer yes|no|ok|cancel|retry ..."},
    {"run", "", Arguments::kText, Command::Kind::kRun, "run CAPTION"},
    {"statusbar", "", Arguments::kNothing, Command::Kind::kStatusBar, "statusbar"},
    {"plugininfo", "", Arguments::kNothing, Command::Kind::kPlugInInfo, "plugininfo"},
    {"compose", "", Arguments::kCompose, Command::Kind::kCompose, "compose MODE [PARENT-MAIL]"},
    {"header", "", Arguments::kHeader, Command::Kind::kHeaderGet, "header NAME[: VALUE]"},
    {"body", "", Arguments::kBody, Command::Kind::kBody, "body TEXT"},
    {"bodyfile", "", Arguments::kText, Command::Kind::kBodyFile, "bodyfile PATH"},
    {"press", "", Arguments::kButton, Command::Kind::kPress, "press 1|2|3"},
    {"outbox", "", Arguments::kNothing, Command::Kind::kOutbox, "outbox"},
    {"send", "", Arguments::kNothing, Command::Kind::kSend, "send"},
    {"registry", "set", Arguments::kNameValue, Command::Kind::kRegistrySet,
     "registry set NAME VALUE"},
    {"quit", "", Arguments::kNothing, Command::Kind::kQuit, "quit"},
};

constexpr int kHighestComposeMode = 255;

Status Usage(const Syntax& syntax) { return Status::Error("usage: " + std::string(syntax.usage)); }

Status ParseArguments(const Syntax& syntax, std::string_view rest, Command* command) {
  const std::string text = Trim(rest);
  switch (syntax.arguments) {
    case Arguments::kNothing:
      if (!text.empty()) return Usage(syntax);
      break;
    case Arguments::kText:
      if (text.empty()) return Usage(syntax);
      command->argument = text;
      break;
    case Arguments::kAnswers:
      for (std::string answer = NextWord(&rest); !answer.empty(); answer = NextWord(&rest)) {
        int value = AnswerValue(answer);
        if (value == 0) return Status::Error("unknown answer: " + answer);
        command->answers.push_back(value);
      }
      if (command->answers.empty()) return Usage(syntax);
      break;
    case Arguments::kCompose:
      if (!ReadNumber(NextWord(&rest), 0, kHighestComposeMode, &command->number)) {
        return Usage(syntax);
      }
      command->argument = Trim(rest);
      break;
    case Arguments::kHeader: {
      const size_t colon = text.find(':');
      command->argument = Trim(text.substr(0, colon));
      if (command->argument.empty() ||
          command->argument.find_first_of(" \t") != std::string::npos) {
        return Usage(syntax);
      }
      if (colon != std::string::npos) {
        command->kind = Command::Kind::kHeaderSet;
        return UnescapeField(Trim(text.substr(colon + 1)), &command->value);
      }
      break;
    }
    case Arguments::kBody:
      return UnescapeField(text, &command->argument);
    case Arguments::kButton:
      if (!ReadNumber(text, 1, 3, &command->number)) return Usage(syntax);
      break;
    case Arguments::kNameValue:
      command->argument = NextWord(&rest);
      command->value = Trim(rest);
      if (command->argument.empty() || command->value.empty()) return Usage(syntax);
      break;
  }
  return Status::OK();
}

}  // namespace

int AnswerValue(std::string_view word) {
  const std::string lower = ToLower(word);
  if (lower == "ok") return 1;
  if (lower == "cancel") return 2;
  if (lower == "retry") return 4;
  if (lower == "yes") return 6;
  if (lower == "no") return 7;
  return 0;
}

Status ParseCommand(std::string_view line, Command* command) {
  *command = Command();
  std::string_view rest = line;
  const std::string word = ToLower(NextWord(&rest));
  if (word.empty() || word[0] == '#') return Status::OK();
  bool known = false;
  std::string subwords;
  std::string_view afterWord = rest;
  const std::string subword = ToLower(NextWord(&afterWord));
  for (const Syntax& syntax : kSyntax) {
    if (syntax.word != word) continue;
    known = true;
    std::string_view arguments = rest;
    if (!syntax.subword.empty()) {
      subwords += (subwords.empty() ? "" : ", ") + std::string(syntax.subword);
      if (syntax.subword != subword) continue;
      arguments = afterWord;
    }
    command->kind = syntax.kind;
    Status s = ParseArguments(syntax, arguments, command);
    if (!s.ok()) *command = Command();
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

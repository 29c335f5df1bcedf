#include "standin/command.h"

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
  if (word == "quit" || word == "statusbar" || word == "plugininfo") {
    if (!Trim(rest).empty()) return Status::Error(word + " takes no argument");
    command->kind = word == "quit"         ? Command::Kind::kQuit
                    : word == "statusbar" ? Command::Kind::kStatusBar
                                          : Command::Kind::kPlugInInfo;
    return Status::OK();
  }
  if (word == "poll" || word == "run") {
    command->argument = Trim(rest);
    if (command->argument.empty()) return Status::Error(word + " needs an argument");
    command->kind = word == "poll" ? Command::Kind::kPoll : Command::Kind::kRun;
    return Status::OK();
  }
  if (word == "select") {
    const std::string what = ToLower(NextWord(&rest));
    command->argument = Trim(rest);
    if (what == "mailbox") {
      command->kind = Command::Kind::kSelectMailbox;
    } else if (what == "folder") {
      command->kind = Command::Kind::kSelectFolder;
    } else if (what == "mail") {
      command->kind = Command::Kind::kSelectMail;
    } else {
      return Status::Error("select needs mailbox, folder or mail");
    }
    if (command->argument.empty()) return Status::Error("select " + what + " needs an identifier");
    return Status::OK();
  }
  if (word == "answer") {
    for (std::string answer = NextWord(&rest); !answer.empty(); answer = NextWord(&rest)) {
      int value = AnswerValue(answer);
      if (value == 0) return Status::Error("unknown answer: " + answer);
      command->answers.push_back(value);
    }
    if (command->answers.empty()) return Status::Error("answer needs yes, no, ok, cancel or retry");
    command->kind = Command::Kind::kAnswer;
    return Status::OK();
  }
  return Status::Error("unknown command: " + word);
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

}  // namespace standin

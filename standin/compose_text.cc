/*
 * Builds and changes mail texts as header lines, an empty line and a body, with CR LF line ends.
 * Field writes one header line. The compose texts end with an extra CR LF, which leaves an empty
 * body.
 */
#include "standin/compose_text.h"

#include <charconv>
#include <cstdio>

#include "standin/text_util.h"

namespace standin {

namespace {

std::string Field(std::string_view name, std::string_view value) {
  return std::string(name) + ": " + std::string(value) + "\r\n";
}

}  // namespace

std::string NewComposeText(std::string_view to) {
  return Field("To", to) + Field("X-Mailer", kHostMailer) + "\r\n";
}

std::string ReplyComposeText(std::string_view parentText, std::string_view parentMailId) {
  const auto replyTo = HeaderValue(parentText, "Reply-To");
  const auto from = HeaderValue(parentText, "From");
  // A Reply-To that is present but empty falls back to From. With neither field, "To" is written
  // empty.
  std::string text = Field("To", replyTo && !replyTo->empty() ? *replyTo : from.value_or(""));
  if (const auto subject = HeaderValue(parentText, "Subject")) {
    // The "re:" check ignores case, so "RE: x" is kept while "x" becomes "Re: x".
    text += Field("Subject", StartsWithNoCase(*subject, "re:") ? *subject : "Re: " + *subject);
  }
  if (const auto messageId = HeaderValue(parentText, "Message-Id");
      messageId && !messageId->empty()) {
    text += Field("In-Reply-To", *messageId);
  }
  // This field is written even when the parent text has no headers at all.
  text += Field("X-Velmo-Ref", ParentReference(parentMailId));
  return text + Field("X-Mailer", kHostMailer) + "\r\n";
}

std::string ParentReference(std::string_view mailId) {
  const size_t question = mailId.rfind('?');
  if (question == std::string_view::npos) return std::string(mailId);
  const std::string_view key = mailId.substr(question + 1);
  unsigned long number = 0;
  // With base 16, "0x1A" parses only as far as the "x", and a key too big for unsigned long is out
  // of range. In both cases the identifier comes back unchanged, and "box/x?ff" gives "box/x>255".
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number, 16);
  if (key.empty() || error != std::errc() || end != key.data() + key.size()) {
    return std::string(mailId);
  }
  return std::string(mailId.substr(0, question)) + ">" + std::to_string(number);
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone CR is kept, and a CR LF already present is not doubled: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string ReplaceBody(std::string_view mailText, std::string_view body) {
  return HeaderBlock(mailText) + "\r\n" + WithCrLf(body);
}

std::string CompleteForSending(std::string_view mailText, std::string_view date,
                               std::string_view messageId) {
  std::string text(mailText);
  // A field that is already present is kept as it is, whatever its value.
  if (!HeaderValue(text, "Date")) text = SetHeaderField(text, "Date", date);
  if (!HeaderValue(text, "Message-Id")) text = SetHeaderField(text, "Message-Id", messageId);
  return text;
}

std::string MailDate(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // floor, unlike truncation, keeps times before the epoch on the right day. The time of day is
  // whatever is left after that day's midnight, cut to whole seconds.
  const sys_days day = floor<days>(when);
  const year_month_day date(day);
  const hh_mm_ss<seconds> time(floor<seconds>(when - day));
  char text[64];
  // c_encoding counts from Sunday as 0, matching kDays: the epoch itself gives "Thu, 01 Jan 1970
  // 00:00:00 +0000".
  std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d +0000",
                kDays[weekday(day).c_encoding()], static_cast<unsigned>(date.day()),
                kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace standin

/*
 * Decides whether a newsgroup name can serve as a folder path: each dot-separated component must
 * be non-empty and within kMaxFolderComponentChars. It must have no control, delete or refused
 * path characters and no leading or trailing blank, and it must not be a reserved device name.
 */
#include "plugin/hostfiles/group_folder_name.h"

#include <array>

#include "plugin/strings/text_util.h"

namespace orvane {

namespace {

constexpr std::string_view kRefusedChars = "\\/:*?\"<>|";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// Names the file system keeps for devices, in any letter case, also with an
// extension; the numbered ones take the digits 1 to 9.
constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"com", "lpt"};
constexpr std::size_t kNumberedDeviceChars = 4;

bool IsDeviceName(std::string_view component) {
  const std::string lower = strings::Lower(component);
  for (std::string_view device : kDevices) {
    if (lower == device) return true;
  }
  // Only four-character names can be numbered devices: "com1" matches, while "com10" and "com" do
  // not.
  if (lower.size() != kNumberedDeviceChars) return false;
  for (std::string_view device : kNumberedDevices) {
    if (lower.compare(0, device.size(), device) == 0 && lower.back() >= '1' &&
        lower.back() <= '9') {
      return true;
    }
  }
  return false;
}

bool IsSafeComponent(std::string_view component) {
  if (component.empty()) return false;
  if (component.size() > kMaxFolderComponentChars) return false;
  for (char c : component) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes above 0x7F pass this test, so non-ASCII bytes are allowed.
    if (u < kFirstPrintable || u == kDelete) return false;
    if (kRefusedChars.find(c) != std::string_view::npos) return false;
  }
  // Only a leading or trailing blank is refused; inner blanks pass.
  if (component.back() == ' ' || component.front() == ' ') return false;
  return !IsDeviceName(component);
}

}  // namespace

bool IsSafeGroupFolderName(std::string_view newsgroup) {
  if (newsgroup.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = newsgroup.find('.', start);
    // Splitting at dots means "a..b" and a trailing dot give empty components, which are refused,
    // and "con.txt" fails on "con".
    const std::string_view component = newsgroup.substr(
        start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!IsSafeComponent(component)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace orvane

/*
 * Loads the plug-in library, looks up its VMC_ exports by name and calls each one only when it was
 * found, so a plug-in may implement any subset beyond VMC_OnStart and VMC_OnExit. Unload clears
 * every pointer before it releases the library. ReportInfo reads the fixed-size info record that
 * the plug-in fills in.
 */
#include "standin/plugin_link.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "standin/command.h"

namespace standin {

namespace {

// Casts the address found by name to the callback type; the result is null when the library lacks
// that export.
template <class Fn>
Fn Export(const plat::Library& library, const char* name) {
  return reinterpret_cast<Fn>(library.Find(name));
}

}  // namespace

PluginLink::PluginLink(Output* output) : output_(output) {}

Status PluginLink::Load(const std::string& path) {
  std::string error;
  if (!library_.Load(path, error)) {
    return Status::Error("cannot load the plug-in " + path + ": " + error);
  }
  onStart_ = Export<VMC_OnStart_t>(library_, "VMC_OnStart");
  onExit_ = Export<VMC_OnExit_t>(library_, "VMC_OnExit");
  onOpenFolder_ = Export<VMC_OnOpenFolder_t>(library_, "VMC_OnOpenFolder");
  onOpenMail_ = Export<VMC_OnOpenMail_t>(library_, "VMC_OnOpenMail");
  onRetrieve_ = Export<VMC_OnRetrieve_t>(library_, "VMC_OnRetrieve");
  onFinishRetrieve_ = Export<VMC_OnFinishRetrieve_t>(library_, "VMC_OnFinishRetrieve");
  onOpenCompose_ = Export<VMC_OnOpenCompose_t>(library_, "VMC_OnOpenCompose");
  onOutgoing_ = Export<VMC_OnOutgoing_t>(library_, "VMC_OnOutgoing");
  onSend_ = Export<VMC_OnSend_t>(library_, "VMC_OnSend");
  onPlugInInfo_ = Export<VMC_OnPlugInInfo_t>(library_, "VMC_OnPlugInInfo");
  onMenuInit_ = Export<VMC_OnMenuInit_t>(library_, "VMC_OnMenuInit");
  onPlugInSetup_ = Export<VMC_OnPlugInSetup_t>(library_, "VMC_OnPlugInSetup");
  // Without both the start and exit callbacks the library is unloaded again, so a failed Load
  // leaves every pointer null.
  if (onStart_ == nullptr || onExit_ == nullptr) {
    Unload();
    return Status::Error("the plug-in exports no VMC_OnStart / VMC_OnExit");
  }
  return Status::OK();
}

// Pointers are cleared before the library goes, so no later call can reach code from the released
// library.
void PluginLink::Unload() {
  onStart_ = nullptr;
  onExit_ = nullptr;
  onOpenFolder_ = nullptr;
  onOpenMail_ = nullptr;
  onRetrieve_ = nullptr;
  onFinishRetrieve_ = nullptr;
  onOpenCompose_ = nullptr;
  onOutgoing_ = nullptr;
  onSend_ = nullptr;
  onPlugInInfo_ = nullptr;
  onMenuInit_ = nullptr;
  onPlugInSetup_ = nullptr;
  library_.Unload();
}

void PluginLink::Start() {
  if (onStart_ != nullptr) onStart_();
}

void PluginLink::Exit() {
  if (onExit_ != nullptr) onExit_();
  // Cleared after the call, so VMC_OnExit runs at most once per load.
  onExit_ = nullptr;
}

void PluginLink::OpenFolder(const std::string& folderId) {
  if (onOpenFolder_ != nullptr) onOpenFolder_(folderId.c_str());
}

void PluginLink::OpenMail(const std::string& mailId) {
  if (onOpenMail_ != nullptr) onOpenMail_(mailId.c_str());
}

void PluginLink::OpenCompose(plat::WindowHandle compose, int mode) {
  if (onOpenCompose_ != nullptr) onOpenCompose_(compose, mode);
}

void PluginLink::Outgoing(plat::WindowHandle compose, int mode) {
  if (onOutgoing_ != nullptr) onOutgoing_(compose, mode);
}

int PluginLink::Send(const std::string& text) {
  return onSend_ != nullptr ? onSend_(text.c_str()) : 0;
}

void PluginLink::Retrieve(const std::string& text, const std::string& mailId) {
  if (onRetrieve_ != nullptr) onRetrieve_(text.c_str(), mailId.c_str());
}

void PluginLink::FinishRetrieve(int count) {
  if (onFinishRetrieve_ != nullptr) onFinishRetrieve_(count);
}

void PluginLink::MenuInit(plat::WindowHandle window, plat::MenuHandle menu, int menuType) {
  if (onMenuInit_ != nullptr) onMenuInit_(window, menu, menuType);
}

void PluginLink::PlugInSetup(plat::WindowHandle window) {
  if (onPlugInSetup_ == nullptr) {
    // The start callback tells the two cases apart: it is null only when no library is loaded,
    // because Load refuses a library without it.
    output_->Error(onStart_ == nullptr ? "no plug-in loaded" : "the plug-in has no preferences");
    return;
  }
  const int result = onPlugInSetup_(window);
  output_->Line("preferences result=" + std::to_string(result));
}

void PluginLink::ReportInfo() {
  if (onPlugInInfo_ == nullptr) {
    output_->Error("no plug-in loaded");
    return;
  }
  // The record plus a guard filled with a pattern, so that a plug-in writing
  // past the record is seen (and does not overwrite the stack).
  constexpr std::size_t kGuard = 16;
  constexpr char kGuardByte = '\xA5';
  // The record is zero-initialised and followed by a guard of pattern bytes; fields the plug-in
  // leaves unterminated are bounded by strnlen below.
  std::array<char, kPlugInInfoSize + kGuard> record{};
  std::fill(record.begin() + kPlugInInfoSize, record.end(), kGuardByte);
  onPlugInInfo_(record.data());
  // A changed guard byte means the plug-in wrote beyond kPlugInInfoSize; the report still goes
  // out, built from the record part only.
  if (std::any_of(record.begin() + kPlugInInfoSize, record.end(),
                  [](char c) { return c != kGuardByte; })) {
    output_->Error("VMC_OnPlugInInfo wrote past its record");
  }
  std::string line = "plugininfo";
  const char* const names[] = {"product", "company", "version", "description"};
  // The record is read as equal fields of kPlugInInfoField bytes, in the order product, company,
  // version, description; strnlen stops at the field's end when a field has no terminator.
  for (int i = 0; i < kPlugInInfoSize / kPlugInInfoField; ++i) {
    const char* field = record.data() + i * kPlugInInfoField;
    line += std::string(" ") + names[i] + "=" +
            EscapeField(std::string(field, strnlen(field, kPlugInInfoField)));
  }
  output_->Line(line);
}

}  // namespace standin

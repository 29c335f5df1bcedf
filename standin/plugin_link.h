// The plug-in library as the host sees it: loading, the VMC_ callbacks the
// host calls, and the plug-in's version texts ("plugininfo").
//
// Every call does nothing (or gives the host's neutral result) when there is
// no plug-in or it lacks that export. User-interface thread only.
#pragma once

#include <string>

#include "platform/menu.h"
#include "platform/module.h"
#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"
#include "standin/output.h"
#include "standin/status.h"

namespace standin {

class PluginLink {
 public:
  explicit PluginLink(Output* output);
  PluginLink(const PluginLink&) = delete;
  PluginLink& operator=(const PluginLink&) = delete;

  // Loads the library; it must export VMC_OnStart and VMC_OnExit.
  Status Load(const std::string& path);
  // Unloads it; call after Exit.
  void Unload();

  void Start();
  // VMC_OnExit, once; later calls do nothing.
  void Exit();
  void OpenFolder(const std::string& folderId);
  void OpenMail(const std::string& mailId);
  void OpenCompose(plat::WindowHandle compose, int mode);
  void Outgoing(plat::WindowHandle compose, int mode);
  // VMC_OnSend's result: 0 (mail; also without a plug-in), -2 posted, -1
  // failed.
  int Send(const std::string& text);
  void Retrieve(const std::string& text, const std::string& mailId);
  void FinishRetrieve(int count);
  void MenuInit(plat::WindowHandle window, plat::MenuHandle menu, int menuType);
  // VMC_OnPlugInSetup (preferences); an error line without the export.
  void PlugInSetup(plat::WindowHandle window);

  // "plugininfo": reports the four texts of VMC_OnPlugInInfo as
  // "plugininfo product=P company=C version=V description=D".
  void ReportInfo();
  // Another export of the plug-in by name; null without it.
  void* FindExport(const char* name) const { return library_.Find(name); }

 private:
  Output* output_;
  plat::Library library_;
  VMC_OnStart_t onStart_ = nullptr;
  VMC_OnExit_t onExit_ = nullptr;
  VMC_OnOpenFolder_t onOpenFolder_ = nullptr;
  VMC_OnOpenMail_t onOpenMail_ = nullptr;
  VMC_OnRetrieve_t onRetrieve_ = nullptr;
  VMC_OnFinishRetrieve_t onFinishRetrieve_ = nullptr;
  VMC_OnOpenCompose_t onOpenCompose_ = nullptr;
  VMC_OnOutgoing_t onOutgoing_ = nullptr;
  VMC_OnSend_t onSend_ = nullptr;
  VMC_OnPlugInInfo_t onPlugInInfo_ = nullptr;
  VMC_OnMenuInit_t onMenuInit_ = nullptr;
  VMC_OnPlugInSetup_t onPlugInSetup_ = nullptr;
};

}  // namespace standin

// A second module for the dialog smoke test: a library with its own copy of
// the backend, as the plug-in library is beside the stand-in host, whose
// driver acts on the plug-in's dialogs.
#include "platform/callconv.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/event.h"

extern "C" {

// Runs a small modal dialog: edit 11, check box 12, drop-down list 13 ("un",
// "deux"), OK (default) and Annuler. Hands out the dialog and sets `shown`
// once its controls exist; counts the edit's kEnChange in `changes`.
PLAT_EXPORT int PLAT_STDCALL DialogModuleRun(plat::Event* shown, plat::WindowHandle* dialog,
                                             int* changes) {
  using plat::ControlKind;
  plat::DialogSpec spec;
  spec.caption = "Module";
  spec.width = 240;
  spec.height = 110;
  auto add = [&spec](ControlKind kind, int id, const char* text, plat::Rect rect, unsigned style,
                     int result = 0) {
    plat::ControlSpec c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    c.rect = rect;
    c.style = style;
    c.result = result;
    spec.controls.push_back(c);
  };
  add(ControlKind::kEdit, 11, "", {8, 8, 230, 30}, plat::kCtlTabStop);
  add(ControlKind::kCheckBox, 12, "Actif", {8, 36, 120, 54}, plat::kCtlTabStop);
  add(ControlKind::kComboBox, 13, "", {124, 36, 230, 58}, plat::kCtlTabStop);
  add(ControlKind::kButton, plat::kIdOk, "OK", {60, 76, 140, 100},
      plat::kCtlTabStop | plat::kCtlDefault, plat::kIdOk);
  add(ControlKind::kButton, plat::kIdCancel, "Annuler", {150, 76, 230, 100},
      plat::kCtlTabStop | plat::kCtlCancel);
  return plat::RunModalDialog(
      spec, 0, [=](plat::WindowHandle d, const plat::DialogEvent& e) -> plat::LResult {
        if (e.kind == plat::DialogEventKind::kInit) {
          plat::AddItem(plat::GetDlgItem(d, 13), "un");
          plat::AddItem(plat::GetDlgItem(d, 13), "deux");
          *dialog = d;
          shown->Set();
        }
        if (e.kind == plat::DialogEventKind::kCommand && e.id == 11 && e.code == plat::kEnChange) {
          ++*changes;
        }
        return 0;
      });
}

}  // extern "C"

/*
 * Lists every command the host accepts. Each row pairs a CommandSyntax with a captureless lambda
 * that converts to the row's function pointer and calls one part of the host. A row's position is
 * its index: the queue reports that index, and the reader's run callback looks it up in this same
 * array. Rows run in order after the command before them (the default Delivery). Only the ui rows
 * are kOnDialog, so they can act inside a dialog that an earlier command left open.
 */
#include "standin/command_table.h"

#include "standin/host.h"
#include "standin/host_registry.h"
#include "standin/news_link.h"
#include "standin/ui_commands.h"

namespace standin {

namespace {

// A handler must not capture anything, since only a captureless lambda converts to the plain
// function pointer in CommandRow. Because the order of rows fixes each command's index, it also
// fixes the order of the usage lists.
const CommandRow kCommands[] = {
    // Folder tree and message list.
    {{"select", "mailbox", Arguments::kText, "select mailbox ID"},
     [](Host& host, const CommandArgs& args) { host.view().SelectMailbox(args.argument); }},
    {{"select", "folder", Arguments::kText, "select folder ID"},
     [](Host& host, const CommandArgs& args) {
       // The plug-in is told only when the view accepts the folder identifier. It gets the view's
       // current folder rather than the raw argument.
       if (host.view().SelectFolder(args.argument)) {
         host.plugin().OpenFolder(host.view().CurrentFolder());
       }
     }},
    {{"select", "mail", Arguments::kText, "select mail ID"},
     [](Host& host, const CommandArgs& args) {
       // As for folders: an identifier the view rejects leaves the plug-in untouched.
       if (host.view().SelectMail(args.argument)) {
         host.plugin().OpenMail(host.view().CurrentMail());
       }
     }},

    {{"select", "mails", Arguments::kText, "select mails ID ID ..."},
     [](Host& host, const CommandArgs& args) { host.SelectMails(args.argument); }},

    // The message view's header bar and the pop-up menus tracked.
    {{"recipients", "", Arguments::kNothing, "recipients"},
     [](Host& host, const CommandArgs&) { host.messageView().OpenRecipientPopup(); }},
    {{"popup", "choose", Arguments::kText, "popup choose TEXT"},
     [](Host& host, const CommandArgs& args) { host.messageView().QueueChoice(args.argument); }},

    // The poll.
    {{"poll", "", Arguments::kText, "poll MAILBOX"},
     [](Host& host, const CommandArgs& args) { host.poller().Start(args.argument); }},

    // Message boxes.
    {{"answer", "", Arguments::kAnswers, "answer yes|no|ok|cancel|retry ..."},
     [](Host& host, const CommandArgs& args) { host.boxes().Queue(args.answers); }},

    // The main window: the plug-in's commands and the status bar.
    {{"run", "", Arguments::kText, "run CAPTION"},
     [](Host& host, const CommandArgs& args) { host.mainWindow().RunRegistered(args.argument); }},
    {{"statusbar", "", Arguments::kNothing, "statusbar"},
     [](Host& host, const CommandArgs&) { host.mainWindow().ReportStatusBar(); }},

    {{"show", "", Arguments::kNothing, "show"},
     [](Host& host, const CommandArgs&) { host.mainWindow().Show(); }},

    // The host's menus and commands.
    {{"menu", "choose", Arguments::kNameValue, "menu choose main|list|tree|compose PATH|ID"},
     [](Host& host, const CommandArgs& args) {
       // For kNameValue the parser sets both argument and value, so dereferencing value is sound
       // only for rows of that shape. The front compose window is passed, so a compose menu path
       // can act on it.
       host.menus().Choose(args.argument, *args.value, host.composes().FrontWindow());
     }},
    {{"menu", "", Arguments::kText, "menu main|list|tree|compose"},
     [](Host& host, const CommandArgs& args) {
       // The same front compose window is passed, so "menu compose" reports that window's menu.
       host.menus().Report(args.argument, host.composes().FrontWindow());
     }},
    {{"hostcmd", "", Arguments::kText, "hostcmd ID"},
     [](Host& host, const CommandArgs& args) { host.PostHostCommand(args.argument); }},
    {{"preferences", "", Arguments::kNothing, "preferences"},
     [](Host& host, const CommandArgs&) { host.Preferences(); }},

    // The plug-in's dialogs: these run at once, also inside a modal dialog
    // that the command before them opened.
    {{"ui", "dump", Arguments::kNothing, "ui dump", Delivery::kOnDialog},
     [](Host& host, const CommandArgs&) { UiDump(host.output()); }},
    {{"ui", "set", Arguments::kNameValue, "ui set ID TEXT", Delivery::kOnDialog},
     [](Host& host, const CommandArgs& args) { UiSet(host.output(), args.argument, *args.value); }},
    {{"ui", "click", Arguments::kText, "ui click ID", Delivery::kOnDialog},
     [](Host& host, const CommandArgs& args) { UiClick(host.output(), args.argument); }},
    {{"ui", "select", Arguments::kNameValue, "ui select ID INDEX|TEXT", Delivery::kOnDialog},
     [](Host& host, const CommandArgs& args) {
       // Like "ui set", this row is kNameValue, which is what lets it read *args.value.
       UiSelect(host.output(), args.argument, *args.value);
     }},
    {{"ui", "check", Arguments::kNameValue, "ui check ID on|off", Delivery::kOnDialog},
     [](Host& host, const CommandArgs& args) {
       UiCheck(host.output(), args.argument, *args.value);
     }},
    {{"ui", "key", Arguments::kText, "ui key KEY", Delivery::kOnDialog},
     [](Host& host, const CommandArgs& args) { UiKey(host.output(), args.argument); }},

    // A news link opened elsewhere on the system.
    {{"link", "", Arguments::kText, "link URL"},
     [](Host& host, const CommandArgs& args) { OpenNewsLink(host, args.argument); }},

    // The plug-in and the registry.
    {{"plugininfo", "", Arguments::kNothing, "plugininfo"},
     [](Host& host, const CommandArgs&) { host.plugin().ReportInfo(); }},
    {{"registry", "set", Arguments::kNameValue, "registry set NAME VALUE"},
     [](Host& host, const CommandArgs& args) {
       // Also kNameValue: NAME is the argument and VALUE the value.
       SetHostRegistryValue(host.output(), args.argument, *args.value);
     }},

    // Compose windows.
    {{"compose", "", Arguments::kCompose, "compose MODE [PARENT-MAIL]"},
     [](Host& host, const CommandArgs& args) {
       // For kCompose the number is MODE (0..255) and the argument holds the parent mail when one
       // follows it.
       host.composes().OpenForCommand(args.number, args.argument);
     }},
    {{"header", "", Arguments::kHeader, "header NAME[: VALUE]"},
     [](Host& host, const CommandArgs& args) {
       // The optional is passed on as it is. "NAME" alone leaves it unset, while "NAME: VALUE"
       // sets it to the unescaped value, so the handler can tell the two apart.
       host.composes().Header(args.argument, args.value);
     }},
    {{"body", "", Arguments::kBody, "body TEXT"},
     [](Host& host, const CommandArgs& args) { host.composes().Body(args.argument); }},
    {{"bodyfile", "", Arguments::kText, "bodyfile PATH"},
     [](Host& host, const CommandArgs& args) { host.composes().BodyFile(args.argument); }},
    {{"press", "", Arguments::kButton, "press 1|2|3"},
     [](Host& host, const CommandArgs& args) { host.composes().Press(args.number); }},
    {{"outbox", "", Arguments::kNothing, "outbox"},
     [](Host& host, const CommandArgs&) { host.composes().Outbox(); }},
    {{"send", "", Arguments::kNothing, "send"},
     [](Host& host, const CommandArgs&) { host.composes().Send(); }},

    // The host itself.
    {{"quit", "", Arguments::kNothing, "quit"},
     [](Host& host, const CommandArgs&) { host.Quit(); }},
};

}  // namespace

// The span views a static array, so it stays valid, and its indices stay fixed, for the whole run.
std::span<const CommandRow> CommandTable() { return kCommands; }

}  // namespace standin

// TOrvaneNewAccountForm: the dialog that collects a new news account: the
// NNTP server, the sender's name, address and SMTP server (offered from the
// mailboxes that exist), and in its advanced column the NNTP user name,
// password and port. The advanced column lies outside the dialog until
// ">> Avancé" widens it; its edits are disabled while it is hidden.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/types.h"
#include "plugin/hostfiles/newaccount.h"

namespace orvane::dialogs {

// Control identifiers, in declaration (z-)order.
inline constexpr int kAccountServerLabelId = 200;  // Label1
inline constexpr int kEditServerId = 201;
inline constexpr int kAccountOKButtonId = plat::kIdOk;
inline constexpr int kAccountCancelButtonId = plat::kIdCancel;
inline constexpr int kAccountNameLabelId = 202;  // Label2
inline constexpr int kComboNameId = 203;
inline constexpr int kAccountAddressLabelId = 204;  // Label3
inline constexpr int kComboAddressId = 205;
inline constexpr int kAccountSMTPLabelId = 206;  // Label4
inline constexpr int kComboSMTPId = 207;
inline constexpr int kBtnAdvancedId = 208;
inline constexpr int kAccountUserLabelId = 209;  // Label5
inline constexpr int kEditUsernameId = 210;
inline constexpr int kAccountPasswordLabelId = 211;  // Label6
inline constexpr int kEditPasswordId = 212;
inline constexpr int kAccountPortLabelId = 213;  // Label7: the advanced column's left edge
inline constexpr int kEditPortId = 214;

// The dialog's client width with the advanced column hidden and shown.
int NewAccountNarrowWidth();
int NewAccountWideWidth();

// What the dialog starts with.
struct TNewAccountFormInput {
  std::string server;  // EditServer
  std::string port;    // EditPort; empty: "119"
  TAccountOffers offers;
};

// The dialog's description (captions in ANSI), its controls empty of values.
plat::DialogSpec NewAccountFormSpec();

// Shows the dialog modally, owned by `owner`. On OK fills `account` from the
// controls (every value trimmed; UserID is the server text alone, the port
// is added by the caller) and returns true; anything else returns false and
// leaves `account` alone.
bool RunNewAccountForm(plat::WindowHandle owner, const TNewAccountFormInput& input,
                       TNewAccount& account);

}  // namespace orvane::dialogs

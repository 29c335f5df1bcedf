// The news account form driven as a user would, from another thread while it
// runs modally on this one: what it starts with, the advanced column, the
// port rule when the port edit loses the focus, and what OK and Cancel give.
#include "plugin/dialogs/new_account.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/controls.h"
#include "platform/ui_driver.h"

namespace orvane::dialogs {
namespace {

using plat::WindowHandle;
using plat::ui::Result;

constexpr int kWaitMs = 10000;

// Runs the form while `script` acts on it; returns the form's answer.
bool RunDriven(const TNewAccountFormInput& input, TNewAccount& account,
               const std::function<void(WindowHandle)>& script) {
  std::thread driver([&] {
    WindowHandle dialog = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while ((dialog = plat::ui::ActiveDialog()) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (dialog != 0) script(dialog);
  });
  const bool ok = RunNewAccountForm(0, input, account);
  driver.join();
  return ok;
}

std::string Text(WindowHandle dialog, int id) {
  return plat::GetControlText(plat::GetDlgItem(dialog, id));
}
bool Enabled(WindowHandle dialog, int id) {
  return plat::IsWindowEnabled(plat::GetDlgItem(dialog, id));
}
int Width(WindowHandle dialog) {
  int width = 0;
  int height = 0;
  plat::GetClientSize(dialog, width, height);
  return width;
}

TEST(NewAccountForm, AdvancedColumnPortRuleAndOk) {
  TNewAccountFormInput input;
  input.server = "news.example.org";
  input.port = "abc";
  input.offers.names = {"Ann", "Bob"};
  input.offers.smtp = {"smtp.x"};
  TNewAccount account;
  const bool ok = RunDriven(input, account, [](WindowHandle d) {
    // The port is checked at the first show; the advanced column is hidden.
    EXPECT_EQ(Text(d, kEditServerId), "news.example.org");
    EXPECT_EQ(Text(d, kEditPortId), "119");
    EXPECT_EQ(Text(d, kEditPasswordId), "0");
    EXPECT_EQ(Text(d, kComboNameId), "Ann");
    EXPECT_EQ(Text(d, kComboAddressId), "");
    EXPECT_EQ(Width(d), NewAccountNarrowWidth());
    EXPECT_FALSE(Enabled(d, kEditPortId));
    EXPECT_EQ(plat::ui::SetText(d, kEditPortId, "8119"), Result::kDisabled);

    EXPECT_EQ(plat::ui::Click(d, kBtnAdvancedId), Result::kOk);
    EXPECT_EQ(Width(d), NewAccountWideWidth());
    EXPECT_EQ(Text(d, kBtnAdvancedId).substr(0, 3), "<< ");
    EXPECT_TRUE(Enabled(d, kEditUsernameId));

    // A port that is no number becomes 119 when the focus leaves it.
    EXPECT_EQ(plat::ui::SetText(d, kEditPortId, "81x9"), Result::kOk);
    EXPECT_EQ(plat::ui::SetText(d, kEditUsernameId, " joe@isp "), Result::kOk);
    EXPECT_EQ(Text(d, kEditPortId), "119");
    EXPECT_EQ(plat::ui::SetText(d, kEditPortId, "8119"), Result::kOk);
    EXPECT_EQ(plat::ui::SetText(d, kEditPasswordId, "secret"), Result::kOk);

    // Hiding the column again keeps what was typed.
    EXPECT_EQ(plat::ui::Click(d, kBtnAdvancedId), Result::kOk);
    EXPECT_EQ(Width(d), NewAccountNarrowWidth());
    EXPECT_EQ(Text(d, kBtnAdvancedId).substr(0, 3), ">> ");
    EXPECT_FALSE(Enabled(d, kEditPortId));
    EXPECT_EQ(plat::ui::Select(d, kComboNameId, 1), Result::kOk);
    EXPECT_EQ(plat::ui::Click(d, kAccountOKButtonId), Result::kOk);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(account.MailboxName, "news.example.org");
  EXPECT_EQ(account.UserID, "news.example.org");
  EXPECT_EQ(account.YourName, "Bob");
  EXPECT_EQ(account.SMTPServer, "smtp.x");
  EXPECT_EQ(account.Port, "8119");
  EXPECT_EQ(account.UserName, "joe@isp");
  EXPECT_EQ(account.Password, "secret");
}

TEST(NewAccountForm, CancelGivesNothing) {
  TNewAccount account;
  account.MailboxName = "untouched";
  const bool ok = RunDriven({}, account, [](WindowHandle d) {
    EXPECT_EQ(plat::ui::SetText(d, kEditServerId, "h"), Result::kOk);
    EXPECT_EQ(plat::ui::Click(d, kAccountCancelButtonId), Result::kOk);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(account.MailboxName, "untouched");
}

}  // namespace
}  // namespace orvane::dialogs

/*
 * Returns the fixed text of a wizard page control from one table of English and Japanese pairs,
 * searched in order by id. The language is a flag passed on each call rather than kept in an
 * object.
 */
#include "installer/kestrin_page_texts.h"

namespace kestrin {
namespace {

struct TPageTexts {
  TPageTextId id;
  std::string_view english;
  std::string_view japanese;
};

// Entries need not follow the enum's order, because lookup compares ids. A text such as
// "&Browse..." keeps its "&" for the view to read as the access key.
constexpr TPageTexts kTexts[] = {
    {TPageTextId::kSelectOperation, "Select operation", "処理を選択してください。"},
    {TPageTextId::kInstallToProgramFolder, "Install to PlugIns folder under &V2 folder.",
     "V2 フォルダ下の PlugIns フォルダにインストール(&B)"},
    {TPageTextId::kInstallToDataFolder, "Install to PlugIns folder under &data folder.",
     "データフォルダ下の PlugIns フォルダにインストール(&D)"},
    {TPageTextId::kExtractOnly, "&Extract only", "解凍のみ(&E)"},
    {TPageTextId::kCaution,
     "Caution: This could not find where V2 installed. Only extracting files is available.",
     "警告： V2 のインストール先を取得できませんでした。解凍のみ行えます。"},
    {TPageTextId::kExtractIntro, "This will only extract files.", "解凍のみを行います。"},
    {TPageTextId::kSpecifyFolder, "Specify folder to extract.",
     "解凍先フォルダを指定してください。"},
    {TPageTextId::kBrowse, "&Browse...", "参照(&B)..."},
    {TPageTextId::kOpenAfterExtract, "&Open the folder after extraction.",
     "解凍後フォルダを開く(&O)"},
    {TPageTextId::kFinished, "Finished installation.", "インストールを完了しました。"},
    {TPageTextId::kFailed, "Failed installation.", "インストールに失敗しました。"},
    {TPageTextId::kRunHost, "&Run Velmo", "Velmo を起動する(&R)"},
    {TPageTextId::kOpenReadme, "&Open README", "README を表示する(&O)"},
};

}  // namespace

// The returned view points into the static table, so it stays valid for the whole run. An id
// missing from the table gives an empty view.
std::string_view PageText(TPageTextId id, bool japanese) {
  for (const TPageTexts& entry : kTexts) {
    if (entry.id == id) return japanese ? entry.japanese : entry.english;
  }
  return {};
}

}  // namespace kestrin

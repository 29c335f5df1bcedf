#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "plugin/strings/cp1252.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"

namespace {

TEST(OrvaneStrings, CaptionsAreExact) {
  EXPECT_EQ(LoadStr(kCaptionError), "Erreur - Orvane");
  EXPECT_EQ(LoadStr(kCaptionConfirm), "Confirmer - Orvane");
  EXPECT_EQ(LoadStr(kCaptionInformation), "Information - Orvane");
  EXPECT_EQ(LoadStr(65297), "Orvane");
  EXPECT_EQ(LoadStr(65298), "&Orvane");
  EXPECT_EQ(LoadStr(65281), "Orvane_SwitchToOnline");
  EXPECT_EQ(LoadStr(65282), "Orvane_SwitchToOffline");
  EXPECT_EQ(LoadStr(kStrHelpFile), "OrvaneFr.hlp");
}

TEST(OrvaneStrings, AccentsAreWindows1252Bytes) {
  // "Erreur de réseau": é = 0xE9.
  EXPECT_EQ(LoadStr(65236), std::string("Erreur de r\xE9seau"));
  // "Cette boîte aux lettre ... paramètrage": î = 0xEE, è = 0xE8.
  std::string s = LoadStr(65251);
  EXPECT_NE(s.find("bo\xEEte"), std::string::npos);
  EXPECT_NE(s.find("param\xE8trage"), std::string::npos);
  // "Chaîne (recherche "ET" séparé par des espaces)".
  EXPECT_EQ(LoadStr(65267),
            std::string("Cha\xEEne (recherche \"ET\" s\xE9par\xE9 par des espaces)"));
  // "Etes vous sûr ...": û = 0xFB.
  EXPECT_EQ(LoadStr(65232), std::string("Etes vous s\xFBr de vouloir annuler la r\xE9"
                                        "cup\xE9ration ?"));
  // "Préférences de Orvane".
  EXPECT_EQ(LoadStr(65296), std::string("Pr\xE9"
                                        "f\xE9rences de Orvane"));
  // UTF-8 view is the source text.
  EXPECT_EQ(LoadStrUtf8(65236), "Erreur de réseau");
  // Every row is pure Windows-1252 (nothing was replaced by "?").
  for (const StringEntry& e : AllStrings()) {
    EXPECT_EQ(Cp1252ToUtf8(LoadStr(e.id)), e.utf8) << e.id;
  }
}

TEST(OrvaneStrings, LineBreaksAndQuotes) {
  EXPECT_EQ(LoadStr(65234), "Je ne peux pas poster l'article\n%s");
  EXPECT_EQ(LoadStrUtf8(65254), "Voulez-vous vous abonner à \"%s\" ?");
  EXPECT_EQ(LoadStrUtf8(65299), "Mode \"en ligne\"");
  // The blank before the line break is part of the text.
  EXPECT_EQ(
      LoadStrUtf8(65278),
      "Le paramétrage de ce serveur a été changé \nVoulez-vous mettre à jour le paramétrage ?");
  EXPECT_EQ(LoadStrUtf8(65264), " - Impossible d'abonner");
  EXPECT_EQ(LoadStrUtf8(65295), " - Possibilité de s'abonner");
}

TEST(OrvaneStrings, UnknownIdIsEmpty) {
  EXPECT_EQ(LoadStr(0), "");
  EXPECT_EQ(LoadStr(65241), "");
  EXPECT_EQ(LoadStr(65327), "");
  EXPECT_TRUE(LoadStrUtf8(-1).empty());
}

TEST(OrvaneStrings, TableCoversTheDesignIds) {
  std::set<int> ids;
  for (const StringEntry& e : AllStrings()) {
    EXPECT_TRUE(ids.insert(e.id).second) << "duplicate " << e.id;
    EXPECT_FALSE(e.utf8.empty()) << e.id;
  }
  for (int id = 65232; id <= 65240; ++id) EXPECT_TRUE(ids.count(id)) << id;
  for (int id = 65248; id <= 65313; ++id) EXPECT_TRUE(ids.count(id)) << id;
  EXPECT_TRUE(ids.count(65314));  // a refused news-link association
  for (int id = 65322; id <= 65326; ++id) EXPECT_TRUE(ids.count(id)) << id;
  // Our own: a newsgroup name refused as folder names.
  EXPECT_TRUE(ids.count(65319));
  EXPECT_EQ(ids.size(), 9u + 66u + 1u + 1u + 5u);
}

// Every %s / %d that the callers format each message with.
TEST(OrvaneStrings, FormatSpecifiersMatchTheParts) {
  // id -> specifiers in order ("" = the text is used as it is).
  const std::map<int, std::string> expected = {
      {65234, "s"},  {65237, "s"},  {65239, "dd"}, {65254, "s"}, {65255, "s"},  {65257, "s"},
      {65258, "s"},  {65261, "dd"}, {65262, "d"},  {65265, "d"}, {65275, "ss"}, {65276, "s"},
      {65284, "d"},  {65286, "s"},  {65287, "s"},  {65288, "s"}, {65290, "s"},  {65292, "ss"},
      {65293, "ss"}, {65303, "s"},  {65319, "s"},
  };
  for (const StringEntry& e : AllStrings()) {
    std::string kinds;
    for (size_t i = 0; i + 1 < e.utf8.size(); ++i) {
      if (e.utf8[i] != '%') continue;
      kinds.push_back(e.utf8[i + 1]);
      ++i;
    }
    auto it = expected.find(e.id);
    const std::string want = it == expected.end() ? "" : it->second;
    EXPECT_EQ(kinds, want) << e.id << ": " << e.utf8;
    EXPECT_EQ(CountFormatSpecs(e.utf8), static_cast<int>(want.size())) << e.id;
  }
}

TEST(OrvaneStrings, FormattedMessagesAsCallersUseThem) {
  const std::string listen = FormatMsg(LoadStr(65284), {8110});
  EXPECT_NE(listen.find("le port num\xE9ro 8110.\n"), std::string::npos) << listen;
  EXPECT_EQ(listen.find('%'), std::string::npos);
  EXPECT_EQ(FormatMsg(LoadStr(65275), {"<a@b>", "news.example.org"}),
            "Ne peut pas trouver un article <a@b> sur news.example.org");
  EXPECT_EQ(FormatMsg(LoadStr(65261), {100, 200}),
            "Ce groupe est d\xE9j\xE0 param\xE9tr\xE9 pour r\xE9"
            "cup\xE9rer 100 articles "
            "suppl\xE9mentairs.\nVoulez-vous augmenter \xE0 200 ?");
  EXPECT_EQ(FormatMsg(LoadStr(65303), {"fr.comp.lang"}), "Nouvel article sur fr.comp.lang");
  EXPECT_EQ(FormatMsg(LoadStr(65239), {12, 3}), "12 newsgroups et 3 s\xE9lectionn\xE9s");
}

}  // namespace

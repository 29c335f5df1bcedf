// The plug-in's French string table (messages, captions, menu texts).
//
// The texts live in orvanestrings.inc (UTF-8, one ORVANE_STRING(id, "text") row each).
// Texts handed to the host API, to message boxes and to files are ANSI (Windows-1252):
// use LoadStr. LoadStrUtf8 gives the source text unchanged. An unknown id gives "".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Named ids of the table, for readability at the call sites. The numbers are the design's.
enum StringId : int {
  kMsgConfirmCancelMore = 65232,     // "Etes vous sûr de vouloir annuler la récupération ?"
  kMsgConfirmRedownloadAll = 65233,  // "Etes vous sûr de vouloir re-récupérer tous les articles ?"
  kMsgCannotPost = 65234,            // "Je ne peux pas poster l'article\n%s"
  kMsgPostFileMissing = 65235,       // "Je ne peux pas trouver le fichier départ de l'article"
  kMsgNetworkError = 65236,          // "Erreur de réseau"
  kMsgGroupNotOnServer = 65237,      // "%s n'existe pas dans ce serveur de newsgroups"
  kMsgReplyToSet = 65238,            // "Cet article a l'entête "Reply-To" positioné.\n..."
  kMsgGroupsSelected = 65239,        // "%d newsgroups et %d sélectionnés"
  kMsgNoGroupInfo = 65240,           // "Je ne peux pas avoir l'info sur le groupe"
  kMsgNoAccountCreated = 65248,      // "Pas de compte de News créé !\n..."
  kMsgAccountExists = 65249,  // "Ce compte existe déjà !\nOK pour l'effacer et le re-créer ?"
  kMsgSearching = 65250,      // "Recherche en cours, merci d'attendre quelques instants..."
  kMsgDeleteNewsMailbox = 65251,  // "Cette boîte aux lettre est un compte de News.\n..."
  kMsgArticleNotFetched = 65252,  // "Cet article n'a pas été récupéré."
  kMsgPleaseGoOnline = 65253,     // "Merci de vous mettre en mode de connexion active."
  kMsgSubscribeOne = 65254,       // "Voulez-vous vous abonner à "%s" ?"
  kMsgUnsubscribeFolder = 65255,  // "Ce dossier est un dossier de News.\n...\n%s"
  kMsgArticleCancelled = 65256,   // "Cet article a été annnulé."
  kMsgMissingGroups = 65257,      // "Les groupes suivants n'existent pas ...\n%s"
  kMsgConfirmCancelPost = 65258,  // "Poster le message d'annulation sur %s\nOK pour procéder ?"
  kMsgCancelSucceeded = 65259,    // "Succès dans l'envoi du message d'annulation"
  kMsgCancelFailed = 65260,       // "Echec dans l'envoi du message d'annulation"
  kMsgIncreaseMore = 65261,  // "... %d articles supplémentairs.\nVoulez-vous augmenter à %d ?"
  kMsgFetchBodies = 65262,   // "Ces articles n'ont pas de corps %d.\n..."
  kMsgConfirmDownloadAll = 65263,    // "Etes-vous sûr de vouloir récupérer tous les corps ?"
  kStrCannotSubscribe = 65264,       // " - Impossible d'abonner"
  kStrGroupCount = 65265,            // ", il a %d newsgroup(s)"
  kStrSearchCaption = 65266,         // "Chercher des Newsgroups"
  kStrSearchPrompt = 65267,          // "Chaîne (recherche "ET" séparé par des espaces)"
  kStrLoadingGroups = 65268,         // "Chargement des newsgroups en cours..."
  kStrSelectGroups = 65269,          // "Selectionner les newsgroups auquels s'abonner"
  kStrEnterGroupCaption = 65270,     // "Entrer le nom du newsgroup"
  kStrEnterGroupPrompt = 65271,      // "S'abonner aux newsgroups"
  kMsgAssociateUrl = 65272,          // "Voulez-vous associer l'URL de protocole de News ..."
  kMsgRemoveUrlAssociation = 65273,  // "Voulez-vous supprimer l'association ..."
  kMsgChangeIeSettings = 65274,      // "Veuillez changer à la main ..."
  kMsgArticleNotOnServer = 65275,    // "Ne peut pas trouver un article %s sur %s"
  kMsgArticleNotInAccount = 65276,   // "Ne peux pas trouver un article %s sur le compte présent"
  kMsgWindowChanged = 65277,  // "Cette fenêtre a été changée.\nAbandonner les changements ?"
  kMsgServerSettingsChanged = 65278,  // "Le paramétrage de ce serveur a été changé \n..."
  kMsgServerLocked = 65279,  // "Les paramétrages de ce serveur sont maintenant vérouillés !"
  kMenuDownloadAllBodies = 65280,    // "Récupérer tous les corps"
  kStrSwitchToOnline = 65281,        // "Orvane_SwitchToOnline"
  kStrSwitchToOffline = 65282,       // "Orvane_SwitchToOffline"
  kMsgCannotCompact = 65283,         // "Je ne peux pas compacter ce dossier !!!\n..."
  kMsgCannotListen = 65284,          // "Je ne peux pas démarrer le serveur passerelle ... %d..."
  kMsgComposedAsMail = 65285,        // "Ce message est fait comme un e-mail.\n..."
  kMsgPostedAsNew = 65286,           // "Ce message est posté comme un nouvel article sur %s.\n..."
  kMsgReplyByMail = 65287,           // "Ce message répond à %s.\nNe pas poster sur un newsgroup."
  kMsgFollowUp = 65288,              // "Ce message fait le suivi sur %s.\n..."
  kMsgDownloadingGroupList = 65289,  // "Récupération de tous les newsgroupes. ..."
  kMsgSameFolder = 65290,            // "C'est le même dossier !\n%s\nL'écraser ?"
  kMsgCheckNewGroups = 65291,        // "Verifier les nouveaux newsgroups ?"
  kMsgUnsubscribeGroup = 65292,      // "Voules-vous vous désabonner du groupe de %s "%s"?"
  kMsgUnsubscribedGroup = 65293,     // "Désabonnement du groupe de %s "%s".\n..."
  kMsgNoCcBcc = 65294,       // "Sur les articles de news, on ne peut pas sélectionner Cc et Bcc !"
  kStrCanSubscribe = 65295,  // " - Possibilité de s'abonner"
  kMenuPreferences = 65296,  // "Préférences de Orvane"
  kMenuSubMenu = 65297,      // "Orvane"
  kMenuMainMenu = 65298,     // "&Orvane"
  kMenuOnlineMode = 65299,   // "Mode "en ligne""
  kMenuSubscribe = 65300,    // "S'abonner à un NewsGroup"
  kMenuCreateAccount = 65301,           // "Créer un nouveau coumpte de News"
  kMenuDefaultGroup = 65302,            // "Groupe"
  kMenuNewArticleOn = 65303,            // "Nouvel article sur %s"
  kMenuSetNewsgroups = 65304,           // "Selectionner Crosspostage et Suivi"
  kMenuHelp = 65305,                    // "Aide de Orvane"
  kMenuCancelArticle = 65306,           // "Annuler cet article"
  kMenuDownload100More = 65307,         // "Récupérer +100 articles"
  kMenuDownloadAll = 65308,             // "Récupérer tous les articles"
  kMenuCancelMore = 65309,              // "Annuler récupération"
  kMenuRedownloadAll = 65310,           // "Re-récupérer tous les articles"
  kMenuDownloadSelectedBodies = 65311,  // "Récupérer les corps sélectionnés"
  kStrHelpFile = 65312,                 // "OrvaneFr.hlp" (number chosen by this implementation)
  kMsgNotAvailableYet = 65313,          // "Cette commande n'est pas encore ..." (ours too)
  kMsgRegistrationRefused = 65314,   // "Le système a refusé de modifier l'association ..." (ours)
  kMsgGroupNameRefused = 65319,         // "Le nom du groupe "%s" ne peut pas devenir ..." (ours)
  kCaptionError = 65322,                // "Erreur - Orvane"
  kCaptionConfirm = 65323,              // "Confirmer - Orvane"
  kCaptionInformation = 65324,          // "Information - Orvane"
  kStrAssociateUrl = 65325,             // "Associe l'URL de protocole de News à Velmo+Orvane"
  kStrRemoveUrlAssociation = 65326,     // "Efface l'association de l'URL de protocole de News ..."
};

// The text of a string id in Windows-1252 bytes; "" for an unknown id.
std::string LoadStr(int id);

// The text of a string id as written in the table (UTF-8); "" for an unknown id.
// The view stays valid for the life of the process.
std::string_view LoadStrUtf8(int id);

// One row of the table.
struct StringEntry {
  int id;
  std::string_view utf8;
};

// Every row of the table in ascending id order (for generators and tests).
const std::vector<StringEntry>& AllStrings();

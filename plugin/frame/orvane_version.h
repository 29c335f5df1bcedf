// The plug-in's version: the one place it is written down. The library's
// version resource (Orvane.rc on Windows, OrvaneVersionResource natively)
// takes its file and product versions from here, and the release package
// (scripts/package-windows.sh) takes its name from the four numbers. Read by
// the resource compiler too: preprocessor definitions only.
#ifndef ORVANE_PLUGIN_FRAME_ORVANE_VERSION_H_
#define ORVANE_PLUGIN_FRAME_ORVANE_VERSION_H_

#define ORVANE_VERSION_MAJOR 2
#define ORVANE_VERSION_MINOR 0
#define ORVANE_VERSION_RELEASE 0
#define ORVANE_VERSION_BUILD 20

#define ORVANE_VERSION_TEXT_OF(n) #n
#define ORVANE_VERSION_TEXT(n) ORVANE_VERSION_TEXT_OF(n)

// FILEVERSION / PRODUCTVERSION of the resource: "2, 0, 0, 20".
#define ORVANE_FILE_VERSION_NUMBERS \
  ORVANE_VERSION_MAJOR, ORVANE_VERSION_MINOR, ORVANE_VERSION_RELEASE, ORVANE_VERSION_BUILD
// "FileVersion": "2.0.0.20".
#define ORVANE_FILE_VERSION_TEXT                                         \
  ORVANE_VERSION_TEXT(ORVANE_VERSION_MAJOR)                              \
  "." ORVANE_VERSION_TEXT(ORVANE_VERSION_MINOR) "." ORVANE_VERSION_TEXT( \
      ORVANE_VERSION_RELEASE) "." ORVANE_VERSION_TEXT(ORVANE_VERSION_BUILD)
// "ProductVersion": "2.0".
#define ORVANE_PRODUCT_VERSION_TEXT \
  ORVANE_VERSION_TEXT(ORVANE_VERSION_MAJOR) "." ORVANE_VERSION_TEXT(ORVANE_VERSION_MINOR)

#endif  // ORVANE_PLUGIN_FRAME_ORVANE_VERSION_H_

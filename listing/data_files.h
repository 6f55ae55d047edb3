// The names of the files in the data directory, each spelled here once. Names are looked up
// without regard to case, so "quillard.bbs" typed by a sysop finds QUILLARD.BBS.
#pragma once

#include <string_view>

inline constexpr std::string_view kListingFileName = "QUILLARD.BBS";
inline constexpr std::string_view kColorFileName = "QUILLARD.CLR";
// Held by every program that changes the listing, for the whole change.
inline constexpr std::string_view kListingLockName = "QUILLARD.LCK";

// The temporary files, fixed names shared by every program and node. Each is safe because it is
// made, written and removed only while its writer holds the listing's lock, so no two programs
// ever use one at once; each is created anew (a leftover of a killed program is overwritten),
// and the listing is replaced by a rename, never written in place.
//   the new listing of RENUMBER, IMPORT, CHECK's repair and the door's nuke:
inline constexpr std::string_view kRewriteTempName = "temporv.dat";
//   the new listing of the door's add and edit:
inline constexpr std::string_view kInsertTempName = "temporv2.dat";
//   IMPORT's merge file, made and removed within the merge:
inline constexpr std::string_view kMergeTempName = "temporv3.DAT";
//   the converters' new listing, renamed to the listing once whole:
inline constexpr std::string_view kUpgradeTempName = "quillard.tmp";
// Not under the lock, and safe without it: IMPORT's converted text listing, kept for the sysop to
// look at, is only ever written (the merge takes the entries from memory), so a second import
// overwriting it changes nothing merged.
inline constexpr std::string_view kConvertedListingName = "bbs_temp.bbs";
// Where CHECK /R keeps the bytes of a partial last record; an earlier one is never overwritten.
inline constexpr std::string_view kRepairTailName = "QUILLARD.CUT";
// The old listing the converters keep beside the new one.
inline constexpr std::string_view kUpgradeKeptName = "quillard.old";
// Every other file written whole (a drop file's log, QUILLARD.XFR, a results file) goes through
// dos::TextReplacement, whose temporary beside the file is named by the process id, so that two
// programs never share one.

// The console texts of the program. The Japanese messages are Shift-JIS
// (code page 932) bytes; each carries its text in the comment above it.
// Beside each stands its UTF-8 twin (same text, name ending in _utf8), which
// the program writes instead when its console is a UTF-8 terminal (see
// console_setup.h); a test checks that each twin is its Shift-JIS text.
#pragma once

namespace kestrix::messages {

inline constexpr char banner[] =
    "Vorna-C Sysrof(Ver2.00) or ELF/Dwarf2 or IEEE-695 Converter Tool Ver3.00E\n";

// "ディレクトリ名およびファイル名が深く長すぎます。！！\n"
inline constexpr char command_line_too_long[] =
    "\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x96\xbc\x82\xa8\x82\xe6\x82\xd1"
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xaa\x90\x5b\x82\xad\x92\xb7\x82\xb7"
    "\x82\xac\x82\xdc\x82\xb7\x81\x42\x81\x49\x81\x49\n";
inline constexpr char command_line_too_long_utf8[] = "ディレクトリ名およびファイル名が深く長すぎます。！！\n";

// "ファイル名が入力されていません。>Kestrix Dir\FileName [-o Dir\OutFileName]\n"
inline constexpr char no_input_name[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xaa\x93\xfc\x97\xcd\x82\xb3\x82\xea"
    "\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x42"
    ">Kestrix Dir\\FileName [-o Dir\\OutFileName]\n";
inline constexpr char no_input_name_utf8[] =
    "ファイル名が入力されていません。>Kestrix Dir\\FileName [-o Dir\\OutFileName]\n";

// "%s ファイルが有りません！！\n" — the input name comes first, then this.
inline constexpr char input_missing_suffix[] =
    " \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x97\x4c\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
    "\x81\x49\x81\x49\n";
inline constexpr char input_missing_suffix_utf8[] = " ファイルが有りません！！\n";

// "ファイル内容が予定外です\n"
inline constexpr char unexpected_content[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x93\xe0\x97\x65\x82\xaa\x97\x5c\x92\xe8\x8a\x4f"
    "\x82\xc5\x82\xb7\n";
inline constexpr char unexpected_content_utf8[] = "ファイル内容が予定外です\n";

// The twins above are UTF-8 only where the compiler's execution character
// set is UTF-8 (the default of GCC and Clang).
static_assert(sizeof(unexpected_content_utf8) == 12 * 3 + 2, "string literals must be UTF-8");

}  // namespace kestrix::messages

// The English console texts, beside the Japanese messages of messages.h:
// - the detail line after a failure message, naming the file and the
//   system's reason;
// - the notices after the completion report (or after a failure and its
//   detail), each saying in one line what was found and what to do;
// - the texts of --help and --version.
// All are plain ASCII. The formats are printf formats of this program (see
// format_notice); "%s" takes a name or a text found in the input.
#pragma once

namespace kestrix::notices {

// ---- failure details ----

// "cannot create out/prog.SYM: Permission denied"
inline constexpr char cannot_create[] = "cannot create %s: %s";
// "cannot write prog.LIN: File too large"
inline constexpr char cannot_write[] = "cannot write %s: %s";
// "cannot read prog.abs: Is a directory"
inline constexpr char cannot_read[] = "cannot read %s: %s";
// "prog.abs: No such file or directory"
inline constexpr char cannot_open[] = "%s: %s";
// "prog.DBG: No such file or directory (tried prog.DBG and prog.X30)"
inline constexpr char cannot_open_either[] = "%s: %s (tried %s and %s)";
// An empty input has no system reason of its own.
inline constexpr char empty_input[] = "%s: the file is empty";
// The readers' tables did not fit in the memory left beside the input.
inline constexpr char cannot_convert[] = "cannot convert %s: %s";

// ---- notices of the ELF reader ----

// The name of the first compressed section ("SHF_COMPRESSED" or its
// ".zdebug_" name shows the kind).
inline constexpr char compressed_sections[] =
    "compressed debugging sections (%s): link without -gz, or run objcopy --decompress-debug-sections on the module";
// A skeleton unit: the name of its .dwo file.
inline constexpr char split_dwarf[] =
    "split DWARF: the symbols are in %s, which is not read; link the module without -gsplit-dwarf for symbols";
// The same for several skeleton units: the first one's .dwo file and the
// number of units.
inline constexpr char split_dwarf_several[] =
    "split DWARF: the symbols are in .dwo files (%s, %s in all), which are not read; link the module without "
    "-gsplit-dwarf for symbols";
// The input is itself a .dwo file (sections named *.dwo).
inline constexpr char split_dwarf_file[] =
    "this is a split DWARF file (.dwo), which holds no addresses: convert the module linked without -gsplit-dwarf";
inline constexpr char no_debugging_information[] =
    "no debugging information (no .debug_info, no .debug_line): compile with -g and do not strip the module";
inline constexpr char relocatable_object[] =
    "relocatable object (ELF type REL): its addresses are not final; convert the linked module";
// The file's size, and where its section header table ends.
inline constexpr char truncated_section_headers[] =
    "truncated ELF file: %s bytes, but its section header table ends at byte %s; convert the complete module";
// The file's size.
inline constexpr char truncated_elf_header[] =
    "truncated ELF file: %s bytes, shorter than its 52-byte ELF header; convert the complete module";
inline constexpr char wide_elf[] = "64-bit ELF: only 32-bit modules are read; build the program for a 32-bit target";
// A pass over a debugging section that stopped before its end: the
// section, where in the file ("0x1C") and why ("past the end").
inline constexpr char pass_stopped[] =
    "reading of %s stopped early at %s (%s): the module may be damaged; the output holds what was read before";
// The first sign of standard DWARF found: "little-endian",
// ".debug_info version 4", ".debug_line version 3", "DW_FORM_strp", ...
inline constexpr char standard_dwarf[] = "this module holds standard DWARF (%s): convert it with -g";

// ---- --help and --version ----

// After the banner: the program and its version (KESTRIX_VERSION, the
// project's version, is given by the build).
inline constexpr char version[] = "kestrix " KESTRIX_VERSION "\n";

// After the banner: the usage of the README, in plain ASCII.
inline constexpr char help[] =
    "usage: kestrix <input> [-o <output base>] [-d] [-g]\n"
    "  <input>             the load module (SYSROF, 32-bit ELF with DWARF, IEEE-695);\n"
    "                      a name without extension is tried as <name>.DBG, then <name>.X30\n"
    "  -o <output base>    base name of the output files (default: the input name);\n"
    "                      its extension, if any, is replaced by SYM and LIN\n"
    "  -d                  trace mode: every reader describes what it decodes\n"
    "  -g                  read ELF/DWARF as the DWARF standard defines it (GCC, Clang)\n"
    "  --help, --version   this text; the version (nothing is converted)\n"
    "Switches are accepted in any letter case and any order.\n"
    "Writes <output base>.SYM (symbols) and <output base>.LIN (lines).\n";

}  // namespace kestrix::notices

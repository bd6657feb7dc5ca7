// export_check.cpp -- checks the export table of vrn32_g2.dll against the
// definition file and the public header.
//
//   vrn_export_check <vrn32_g2.dll> <vrn32_g2.def> <vrn32_g2.h>
//
// It reads the PE export directory itself (no tool output is scraped) and
// requires: the exported names are exactly the definition file's; each
// _name@N has a standard-convention prototype with N/4 parameters; each
// plain name is a caller-cleans function or, marked DATA, a variable, and
// lies in code or data accordingly; every export the header declares is in
// the definition file; and the DLL imports nothing but system DLLs, so a
// host needs no compiler runtime beside it.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

void fail(const std::string& what) {
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
}

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::printf("cannot read %s\n", path);
        std::exit(2);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- the PE image -------------------------------------------------------------

struct Section {
    uint32_t va, size, raw, raw_size, flags;
};

struct Image {
    std::string bytes;
    std::vector<Section> sections;

    uint32_t u16(uint32_t off) const { return off + 2 <= bytes.size() ? load(off, 2) : bad(off); }
    uint32_t u32(uint32_t off) const { return off + 4 <= bytes.size() ? load(off, 4) : bad(off); }
    uint32_t load(uint32_t off, int n) const {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | (uint8_t)bytes[off + i];
        return v;
    }
    [[noreturn]] uint32_t bad(uint32_t off) const {
        std::printf("FAIL: the DLL is cut short (offset %u)\n", off);
        std::exit(1);
    }
    const Section* section_of(uint32_t rva) const {
        for (const Section& s : sections)
            if (rva >= s.va && rva < s.va + std::max(s.size, s.raw_size)) return &s;
        return nullptr;
    }
    uint32_t offset(uint32_t rva) const {
        const Section* s = section_of(rva);
        return s ? rva - s->va + s->raw : bad(rva);
    }
    std::string text(uint32_t rva) const {
        uint32_t off = offset(rva);
        std::string out;
        while (off < bytes.size() && bytes[off] != 0) out += bytes[off++];
        return out;
    }
};

struct Export {
    std::string name;
    bool in_code;
};

constexpr uint32_t SCN_MEM_EXECUTE = 0x20000000;

// Returns the data directories' RVAs (0 export, 1 import) after checking the
// image is a 32-bit x86 DLL.
std::vector<uint32_t> read_headers(Image& img) {
    if (img.bytes.compare(0, 2, "MZ") != 0) fail("not an MZ image");
    uint32_t pe = img.u32(0x3C);
    if (img.bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) fail("no PE signature");
    if (img.u16(pe + 4) != 0x14C) fail("machine is not i386");
    if (!(img.u16(pe + 22) & 0x2000)) fail("image is not a DLL");
    uint32_t sections = img.u16(pe + 6), opt = pe + 24, opt_size = img.u16(pe + 20);
    if (img.u16(opt) != 0x10B) fail("not a PE32 optional header");
    if (failures) std::exit(1);
    for (uint32_t i = 0, s = opt + opt_size; i < sections; ++i, s += 40)
        img.sections.push_back({img.u32(s + 12), img.u32(s + 8), img.u32(s + 20), img.u32(s + 16), img.u32(s + 36)});
    uint32_t dirs = img.u32(opt + 92);
    return {dirs > 0 ? img.u32(opt + 96) : 0, dirs > 1 ? img.u32(opt + 104) : 0};
}

std::vector<Export> read_exports(const Image& img, uint32_t dir) {
    std::vector<Export> out;
    if (dir == 0) return out;
    uint32_t d = img.offset(dir);
    uint32_t names = img.u32(d + 24), functions = img.u32(d + 20);
    uint32_t addresses = img.offset(img.u32(d + 28));
    uint32_t name_rvas = img.offset(img.u32(d + 32)), ordinals = img.offset(img.u32(d + 36));
    for (uint32_t i = 0; i < names; ++i) {
        uint32_t ordinal = img.u16(ordinals + 2 * i);
        if (ordinal >= functions) {
            fail("export name " + std::to_string(i) + " has no address");
            continue;
        }
        uint32_t rva = img.u32(addresses + 4 * ordinal);
        const Section* s = img.section_of(rva);
        out.push_back({img.text(img.u32(name_rvas + 4 * i)), s && (s->flags & SCN_MEM_EXECUTE)});
    }
    return out;
}

std::vector<std::string> read_imports(const Image& img, uint32_t dir) {
    std::vector<std::string> out;
    if (dir == 0) return out;
    for (uint32_t d = img.offset(dir);; d += 20) {
        uint32_t name = img.u32(d + 12);
        if (name == 0) break;
        out.push_back(img.text(name));
    }
    return out;
}

// ---- the definition file ------------------------------------------------------

struct DefEntry {
    std::string name;
    bool data;
};

std::vector<DefEntry> read_def(const std::string& text) {
    std::vector<DefEntry> out;
    std::istringstream lines(text);
    std::string line;
    bool in_exports = false;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string first, word;
        if (!(words >> first)) continue;
        if (first == "EXPORTS") {
            in_exports = true;
            continue;
        }
        if (!in_exports) continue;
        DefEntry e{first.substr(0, first.find('=')), false};
        while (words >> word) e.data |= word == "DATA";
        out.push_back(e);
    }
    return out;
}

// ---- the public header --------------------------------------------------------

struct Declared {
    enum Kind { Standard, CallerCleans, Variable } kind;
    int params;
};

std::string strip_comments_and_directives(const std::string& src) {
    std::string out;
    bool line_start = true;
    for (size_t i = 0; i < src.size(); ++i) {
        if (src.compare(i, 2, "/*") == 0) {
            size_t end = src.find("*/", i + 2);
            i = end == std::string::npos ? src.size() : end + 1;
            out += ' ';
        } else if (src.compare(i, 2, "//") == 0 || (line_start && src[i] == '#')) {
            // a comment or directive runs to the end of its (continued) line
            while (i < src.size() && !(src[i] == '\n' && src[i - 1] != '\\')) ++i;
            out += '\n';
            line_start = true;
        } else {
            out += src[i];
            if (src[i] == '\n') line_start = true;
            else if (!std::isspace((unsigned char)src[i])) line_start = false;
        }
    }
    return out;
}

int count_params(const std::string& list) {
    std::string trimmed = std::regex_replace(list, std::regex("^\\s+|\\s+$"), "");
    if (trimmed.empty() || trimmed == "void") return 0;
    int depth = 0, commas = 0;
    for (char c : trimmed) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        commas += c == ',' && depth == 0;
    }
    return commas + 1;
}

std::map<std::string, Declared> read_header(const std::string& raw) {
    std::map<std::string, Declared> out;
    std::string src = strip_comments_and_directives(raw);
    std::regex function("\\bVRN_(CALL|CDECL)\\s+(\\w+)\\s*\\(");
    for (auto it = std::sregex_iterator(src.begin(), src.end(), function); it != std::sregex_iterator(); ++it) {
        size_t open = it->position(0) + it->length(0), close = open;
        for (int depth = 1; close < src.size() && depth > 0; ++close)
            depth += src[close] == '(' ? 1 : src[close] == ')' ? -1 : 0;
        Declared::Kind kind = (*it)[1] == "CALL" ? Declared::Standard : Declared::CallerCleans;
        out[(*it)[2]] = {kind, count_params(src.substr(open, close - 1 - open))};
    }
    std::regex variable("\\bVRN_EXPORT\\s+extern\\s+[^;()]*?(\\w+)\\s*;");
    for (auto it = std::sregex_iterator(src.begin(), src.end(), variable); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = {Declared::Variable, 0};
    return out;
}

// ---- the checks ---------------------------------------------------------------

// The name a declaration must be exported under.
std::string exported_name(const std::string& name, const Declared& d) {
    return d.kind == Declared::Standard ? "_" + name + "@" + std::to_string(4 * d.params) : name;
}

void check_def_against_header(const std::vector<DefEntry>& def, const std::map<std::string, Declared>& header) {
    std::map<std::string, std::string> expected;  // exported name -> declared name
    for (const auto& [name, d] : header) expected[exported_name(name, d)] = name;

    std::set<std::string> listed;
    for (const DefEntry& e : def) {
        if (!listed.insert(e.name).second) fail(e.name + " is listed twice in the definition file");
        auto it = expected.find(e.name);
        if (it == expected.end()) {
            fail(e.name + " in the definition file matches no exported declaration of the header "
                 "(for _name@N, N must be 4 x the number of parameters)");
            continue;
        }
        bool variable = header.at(it->second).kind == Declared::Variable;
        if (e.data != variable) fail(e.name + (variable ? " is a variable but lacks DATA" : " is marked DATA"));
    }
    for (const auto& [exported, name] : expected)
        if (!listed.count(exported)) fail(name + " is declared for export but the definition file lacks " + exported);
}

void check_dll_against_def(const std::vector<Export>& dll, const std::vector<DefEntry>& def) {
    std::map<std::string, bool> want;  // name -> data
    for (const DefEntry& e : def) want[e.name] = e.data;
    std::set<std::string> seen;
    for (const Export& x : dll) {
        seen.insert(x.name);
        auto it = want.find(x.name);
        if (it == want.end()) {
            fail("the DLL exports " + x.name + ", which the definition file does not list");
            continue;
        }
        if (it->second == x.in_code) fail(x.name + (x.in_code ? " is DATA but points into code" : " points into data"));
    }
    for (const DefEntry& e : def)
        if (!seen.count(e.name)) fail("the DLL does not export " + e.name);
}

void check_imports(const std::vector<std::string>& imports) {
    static const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll",
                                                 "ntdll.dll"};
    for (std::string name : imports) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!system.count(lower)) fail("the DLL imports " + name + ", which is not a system DLL");
    }
}

// The library's whole interface: 71 functions and one variable, under the
// names the DLL exports them by.  An export dropped from the header and the
// definition file together would pass the checks above; not this one.
const char* const kInterface[] = {
    "_fGet_Adat@24", "_pbmblikot@20", "_pbmblimov@20", "_pbmblmarc@20", "_pbmblmbat@20", "_pbmblmfed@20",
    "_pbmblmp_p@20", "_pbmblmspl@20", "_pbmblmzig@20", "_pd_aa_ba2g@24", "_pd_ba2aa@12", "_pd_bb2gg_byte@32",
    "_pd_bb2gg_chk@12", "_pd_ga2ba@8", "_pd_gg2bb_byte@32", "_pd_gg2bb_chk@16", "_pdarcrck@20", "_pdh_ksnchk@16",
    "_pdh_nuicen@20", "_pdh_tajyu@20", "_pdh_tjyarns@20", "_pdh_tmichi@20", "_pdh_zgichi@20", "_pdhoffnogt@20",
    "_pdhoffset@20", "_pdhrotate@20", "_pdhtaiari@20", "_pdhtainno@20", "_pdhtjynogt@20", "_pdhtomeni@20",
    "_pdhzigzag@20", "_pdm1stadd@20", "_pdm1stdel@20", "_pdm1stkot@20", "_pdm1stmov@20", "_pdmalllen@20",
    "_pdmallspd@20", "_pdmcdeadd@20", "_pdmcdedel@20", "_pdmdzdata@20", "_pdmnstlen@20", "_pdmnstspd@20",
    "_pdmnuistt@20", "_pdmsamadd@20", "_pdmsitdel@20", "_pdverchn@24", "_pgx_1stadd@20", "_pgx_aa_ba2gg@32",
    "_pgx_codechk@20", "_pgx_direcchng@20", "_pgx_dxf_gdate_merge@28", "_pgx_expcnt@20", "_pgx_exppitch@20",
    "_pgx_gdate_merge@24", "_pgx_gno2stno@32", "_pgx_kukan_mod@24", "_pgx_linetypechng@20", "_pgx_maetunagi@20",
    "_pgx_memcpy@12", "_pgx_returnend_chk@20", "_pgx_returnend_make@24", "_pgx_rotate@20", "_pgx_sectioncen@28",
    "_pgx_split_multiple@20", "_pgx_stdel@20", "_pgx_stno2gno2@36", "_pgx_stno2gno@24", "_pgx_sttend_bun@28",
    "_pgx_usrtunagi@20", "fnVexa2", "nVexa2", "pgx_1ga_2_1g",
};

void check_interface_complete(const std::vector<DefEntry>& def) {
    std::set<std::string> listed;
    for (const DefEntry& e : def) listed.insert(e.name);
    std::set<std::string> want(std::begin(kInterface), std::end(kInterface));
    for (const std::string& name : want)
        if (!listed.count(name)) fail("the interface lacks " + name);
    for (const std::string& name : listed)
        if (!want.count(name)) fail(name + " is not part of the interface");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("usage: %s vrn32_g2.dll vrn32_g2.def vrn32_g2.h\n", argv[0]);
        return 2;
    }
    Image img{read_text(argv[1]), {}};
    std::vector<uint32_t> dirs = read_headers(img);
    std::vector<Export> exports = read_exports(img, dirs[0]);
    std::vector<DefEntry> def = read_def(read_text(argv[2]));
    std::map<std::string, Declared> header = read_header(read_text(argv[3]));

    if (def.empty()) fail("the definition file lists no exports");
    check_def_against_header(def, header);
    check_dll_against_def(exports, def);
    check_interface_complete(def);
    check_imports(read_imports(img, dirs[1]));

    for (const Export& x : exports) std::printf("export %s\n", x.name.c_str());
    std::printf("%zu exports, %d problems\n", exports.size(), failures);
    return failures == 0 ? 0 : 1;
}

// Build step: turns label-stocks.tsv into the catalogue's table of LabelStock records (a header
// included by LabelStockCatalogue.cpp only).
//
// Usage: GenerateLabelStocks <label-stocks.tsv> <LabelStockData.h>
//
// The file is read strictly, so a damaged copy stops the build instead of giving a wrong catalogue:
//  (1) the first line names the 17 columns exactly; every other line has 17 TAB-separated fields;
//  (2) the index column counts 0, 1, 2, ... in line order;
//  (3) names are printable ASCII (a double quote belongs to the name) and at most 47 characters;
//  (4) lengths are decimal centimetres with at most four decimals, kept as whole micrometres;
//  (5) columns and rows are whole numbers from 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Header = "index\tname\tpaper_w\tpaper_h\tleft_margin\ttop_margin\tright_margin\tbottom_margin\t"
                           "label_w\tlabel_h\tgap_h\tgap_v\tpitch_h\tpitch_v\tcolumns\trows\tsource";

// The record's lengths in the file's column order, as the generated initialisers name them.
const char* const LengthMembers[] = {
    "paperWidth",  "paperHeight",  "leftMargin",    "topMargin",     "rightMargin",     "bottomMargin",
    "labelWidth",  "labelHeight",  "horizontalGap", "verticalGap",   "horizontalPitch", "verticalPitch",
};

constexpr int ColumnCount = 17;
constexpr size_t MaxNameLength = 47;

struct Failure {
    std::string text;
};

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// "-30.16" -> -301600: centimetres to micrometres, exactly.
long micrometres(const std::string& text)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    long whole = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        whole = whole * 10 + (text[i] - '0');
    long fraction = 0;
    size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals)
            fraction = fraction * 10 + (text[i] - '0');
    }
    if (digits == 0 || i != text.size() || decimals > 4 || whole > 10000)
        throw Failure{"not a length in centimetres with at most four decimals: '" + text + "'"};
    for (; decimals < 4; ++decimals)
        fraction *= 10;
    const long value = whole * 10000 + fraction;
    return negative ? -value : value;
}

int count(const std::string& text)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        throw Failure{"not a label count: '" + text + "'"};
    const int n = std::stoi(text);
    if (n < 1)
        throw Failure{"a label count below 1: '" + text + "'"};
    return n;
}

std::string quotedName(const std::string& name)
{
    if (name.empty() || name.size() > MaxNameLength)
        throw Failure{"a name must have 1 to 47 characters: '" + name + "'"};
    std::string out = "\"";
    for (const char c : name) {
        if (c < 0x20 || c > 0x7e)
            throw Failure{"a name must be printable ASCII: '" + name + "'"};
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string recordFor(const std::vector<std::string>& f)
{
    std::ostringstream out;
    out << "    {.name = " << quotedName(f[1]);
    for (int column = 0; column < 12; ++column)
        out << ", ." << LengthMembers[column] << " = {" << micrometres(f[size_t(column) + 2]) << "}";
    out << ", .columns = " << count(f[14]) << ", .rows = " << count(f[15])
        << ", .estimate = " << (f[16].rfind("estimate:", 0) == 0 ? "true" : "false") << "},\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: GenerateLabelStocks <label-stocks.tsv> <output header>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::string body;
    std::string line;
    int lineNo = 0;
    try {
        if (!std::getline(in, line) || line != Header)
            throw Failure{"the first line does not name the catalogue's columns"};
        lineNo = 1;
        while (std::getline(in, line)) {
            ++lineNo;
            const std::vector<std::string> fields = splitTabs(line);
            if (fields.size() != ColumnCount)
                throw Failure{"expected 17 TAB-separated fields"};
            if (fields[0] != std::to_string(lineNo - 2))
                throw Failure{"the index column is out of sequence"};
            body += recordFor(fields);
        }
    } catch (const Failure& failure) {
        std::cerr << argv[1] << ":" << lineNo << ": " << failure.text << "\n";
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "// Generated from label-stocks.tsv by GenerateLabelStocks at build time; not to be edited.\n"
           "#pragma once\n\n"
           "#include \"LabelStockCatalogue.h\"\n\n"
           "namespace LabelStockData {\n"
           "inline constexpr LabelStock Stocks[] = {\n"
        << body << "};\n} // namespace LabelStockData\n";
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}

// Code tables of the linear symbologies, as published in their standards. Patterns are written as the
// widths or the wide/narrow sequence of the elements, first element a bar unless said otherwise; the
// encoder turns them into element strings.
#pragma once

#include <array>
#include <string_view>

namespace BarcodeTables {

// 2 of 5 digit patterns, five elements each, 'w' wide and 'n' narrow (ISO/IEC 16390; the same
// table serves the industrial and matrix variants).
constexpr std::array<std::string_view, 10> TwoOfFive = {
    "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn",
};

// Code 39: the 43 data characters in value order (the value is the position), and their nine-element
// patterns, bar first (ISO/IEC 16388).
constexpr std::string_view Code39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr std::array<std::string_view, 43> Code39Patterns = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", // 0-6
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", // 7-D
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", // E-K
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", // L-R
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", // S-Y
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn", // Z-+
    "nnnwnwnwn",                                                                                 // %
};
constexpr std::string_view Code39StartStop = "nwnnwnwnn"; // '*'

// Code 39 full ASCII: the pair (or single character) standing for each ASCII code 0..127
// (ISO/IEC 16388, full ASCII).
constexpr std::array<std::string_view, 128> Code39FullAscii = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O", //
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E", //
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O", //
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J", //
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",  //
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O", //
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O", //
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T", //
};

// Code 93: the 47 characters in value order, the four shift characters ($) (%) (/) (+) written
// '[' ']' '{' '}', and their module widths, bar first (AIM USS Code 93).
constexpr std::string_view Code93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
constexpr std::array<std::string_view, 47> Code93Patterns = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", // 0-8
    "141111", "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", // 9-H
    "112311", "122112", "132111", "111123", "111222", "111321", "121122", "131121", "212112", // I-Q
    "212211", "211122", "211221", "221121", "222111", "112122", "112221", "122121", "123111", // R-Z
    "121131", "311112", "311211", "321111", "112131", "113121", "211131",                     // - . sp $ / + %
    "121221", "312111", "311121", "122211",                                                   // shifts
};
constexpr std::string_view Code93Start = "111141";
constexpr std::string_view Code93Stop = "1111411"; // with its termination bar

// Code 128: module widths of the symbol values 0..105, bar first; 103 to 105 are the start characters
// A, B and C, 102 is FNC1 (ISO/IEC 15417).
constexpr std::array<std::string_view, 106> Code128Patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};
constexpr int Code128StartA = 103;
constexpr int Code128StartB = 104;
constexpr int Code128StartC = 105;
constexpr int Code128Fnc1 = 102;
constexpr std::string_view Code128Stop = "2331112"; // with its termination bar

// MSI: each digit is its four bits, most significant first (MSI Data Corporation symbology).
// PostNet: each digit as five bars, 'F' full and 's' short (USPS Publication 25).
constexpr std::array<std::string_view, 10> PostNet = {
    "FFsss", "sssFF", "ssFsF", "ssFFs", "sFssF", "sFsFs", "sFFss", "FsssF", "FssFs", "FsFss",
};

// Codabar: the 20 characters and their seven-element patterns, bar first (AIM USS Codabar).
constexpr std::string_view CodabarChars = "0123456789-$:/.+ABCD";
constexpr std::array<std::string_view, 20> CodabarPatterns = {
    "nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn", "wnnnnwn", "nwnnnnw", "nwnnwnn", "nwwnnnn", "wnnwnnn",
    "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw", "wnwnwnn", "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn",
};

// EAN/UPC number set A (left-hand odd parity), space first: module widths of each digit (ISO/IEC 15420,
// Table 1). Set C (right-hand) has the same widths bar first; set B (left-hand even parity) is set C
// read backwards, space first.
constexpr std::array<std::string_view, 10> NumberSetA = {
    "3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112",
};

// EAN-13: the number sets of digits 2 to 7 chosen by the first digit, 'A' or 'B' (ISO/IEC 15420).
constexpr std::array<std::string_view, 10> Ean13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// UPC-E of number system 0: the parity of its six digits chosen by the check digit, 'E' even (set B)
// and 'O' odd (set A); number system 1 takes the opposite parity. Its last five columns are the
// parity of the five-digit add-on, chosen by the add-on's check value (ISO/IEC 15420).
constexpr std::array<std::string_view, 10> UpcEParity = {
    "EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO", "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE",
};

// Two-digit add-on: parity by the add-on's value modulo 4 (ISO/IEC 15420).
constexpr std::array<std::string_view, 4> Supp2Parity = {"OO", "OE", "EO", "EE"};

} // namespace BarcodeTables

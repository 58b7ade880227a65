// Builds the plug-in's built-in program, multi and effect-chain records from factory_banks.txt.
//
//   ombrel_factorygen DESCRIPTION OUTPUT.cpp [BANKDIR]
//
// Writes OUTPUT.cpp with the three tagged bank blocks as byte arrays (and, with BANKDIR, the raw
// blocks as files for inspection). Fails, writing nothing, when the description is malformed or a
// generated block would not parse back to the objects it describes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;
    constexpr int bankSlots = 8192;

    struct BankFormat
    {
        const char* word;        // type word, 5 characters
        const char* dat;         // "Dat*" or "Data"
        const char* subTag;      // 10 characters
        const char* closeSubTag;
    };
    const BankFormat programFormat { "Prog*", "Dat*", "Prog_Dat*>", "<Prog_Dat*" };
    const BankFormat multiFormat   { "Set**", "Dat*", "Set*-Dat*>", "<Set*-Dat*" };
    const BankFormat chainFormat   { "FX***", "Data", "FX*-*Data>", "<FX*-*Data" };

    [[noreturn]] void fail (const std::string& what) { throw std::runtime_error (what); }

    // A fixed-seed byte source, so the output is the same on every build.
    struct Filler
    {
        uint32_t state;
        explicit Filler (uint32_t seed) : state (seed * 2654435761u + 12345u) {}
        uint8_t next (uint8_t limit = 0xFF)
        {
            state = state * 1664525u + 1013904223u;
            return (uint8_t) ((state >> 24) % limit);    // never limit itself (0xFF stays free)
        }
        void fill (Bytes& b, size_t from, size_t to, uint8_t limit = 0xFF)
        {
            for (size_t i = from; i < to && i < b.size(); ++i)
                b[i] = next (limit);
        }
    };

    void put16 (Bytes& b, size_t at, int v) { b[at] = (uint8_t) (v >> 8); b[at + 1] = (uint8_t) v; }
    void put32 (Bytes& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t) (v >> (24 - 8 * i)); }
    int get16 (const Bytes& b, size_t at) { return at + 1 < b.size() ? (b[at] << 8) | b[at + 1] : 0; }

    //==================================================================================================
    // Description
    struct Program { int id; Bytes name; int cat = 0, sub = 0, layers = 1, vpt = 0, assign = 0; bool organ = false; int insert = 0, aux1 = 0, aux2 = 0; };
    struct Chain   { int id; Bytes name; std::vector<int> slots; int control = -1; };
    struct Multi   { int id; Bytes name; std::vector<int> zones; };

    struct Description
    {
        std::map<int, Program> programs;
        std::map<int, Chain> chains;
        std::map<int, Multi> multis;
        std::vector<std::string> adjectives, nouns;
    };

    Bytes parseName (const std::string& text)
    {
        Bytes name;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x')
            {
                name.push_back ((uint8_t) std::stoi (text.substr (i + 2, 2), nullptr, 16));
                i += 3;
            }
            else
                name.push_back ((uint8_t) text[i]);
        }
        if (name.size() > 20)
            fail ("name longer than 20 bytes: " + text);
        return name;
    }

    std::vector<int> parseList (const std::string& text)
    {
        std::vector<int> values;
        std::stringstream ss (text);
        for (std::string item; std::getline (ss, item, ',');)
            values.push_back (std::stoi (item));
        return values;
    }

    std::pair<int, int> parseRange (const std::string& text)
    {
        const auto dots = text.find ("..");
        if (dots == std::string::npos)
            fail ("expected FIRST..LAST: " + text);
        return { std::stoi (text.substr (0, dots)), std::stoi (text.substr (dots + 2)) };
    }

    // Splits a line into words; a double-quoted word keeps its blanks.
    std::vector<std::string> splitWords (const std::string& line)
    {
        std::vector<std::string> words;
        for (size_t i = 0; i < line.size();)
        {
            if (line[i] == ' ' || line[i] == '\t') { ++i; continue; }
            if (line[i] == '"')
            {
                const auto end = line.find ('"', i + 1);
                if (end == std::string::npos)
                    fail ("unterminated name: " + line);
                words.push_back ("\"" + line.substr (i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            auto end = line.find_first_of (" \t", i);
            if (end == std::string::npos) end = line.size();
            words.push_back (line.substr (i, end - i));
            i = end;
        }
        return words;
    }

    std::map<std::string, std::string> options (const std::vector<std::string>& words, size_t from)
    {
        std::map<std::string, std::string> opts;
        for (size_t i = from; i < words.size(); ++i)
        {
            const auto eq = words[i].find ('=');
            opts[words[i].substr (0, eq)] = eq == std::string::npos ? "1" : words[i].substr (eq + 1);
        }
        return opts;
    }

    int opt (const std::map<std::string, std::string>& o, const char* key, int fallback)
    {
        auto it = o.find (key);
        return it == o.end() ? fallback : std::stoi (it->second);
    }

    void checkId (int id, int last)
    {
        if (id < 1 || id > last)
            fail ("id out of range: " + std::to_string (id));
    }

    Program programFrom (int id, Bytes name, const std::map<std::string, std::string>& o)
    {
        Program p { id, std::move (name) };
        p.cat = opt (o, "cat", 0); p.sub = opt (o, "sub", 0); p.layers = opt (o, "layers", 1);
        p.vpt = opt (o, "vpt", 0); p.assign = opt (o, "assign", 0); p.organ = o.count ("organ") > 0;
        p.insert = opt (o, "insert", 0); p.aux1 = opt (o, "aux1", 0); p.aux2 = opt (o, "aux2", 0);
        return p;
    }

    Description readDescription (const std::string& path)
    {
        std::ifstream in (path);
        if (! in)
            fail ("cannot read " + path);

        Description d;
        int fillCounter = 0;
        auto fillName = [&] {
            if (d.adjectives.empty() || d.nouns.empty())
                fail ("fill needs both word lists");
            const int n = fillCounter++;
            const auto& a = d.adjectives[(size_t) n % d.adjectives.size()];
            const auto& b = d.nouns[(size_t) (n / d.adjectives.size() + n) % d.nouns.size()];
            auto text = a + " " + b + " " + std::to_string (n % 100);
            return Bytes (text.begin(), text.begin() + (long) std::min<size_t> (20, text.size()));
        };

        for (std::string line; std::getline (in, line);)
        {
            auto words = splitWords (line.substr (0, line.find ('#')));
            if (words.empty())
                continue;
            const auto& kind = words[0];
            if (kind == "words" && words.size() > 2)
                (words[1] == "adjectives" ? d.adjectives : d.nouns).assign (words.begin() + 2, words.end());
            else if ((kind == "program" || kind == "chain" || kind == "multi") && words.size() >= 3 && words[2][0] == '"')
            {
                const int id = std::stoi (words[1]);
                auto name = parseName (words[2].substr (1));
                const auto o = options (words, 3);
                if (kind == "program")
                {
                    checkId (id, bankSlots - 1);
                    d.programs[id] = programFrom (id, std::move (name), o);
                }
                else if (kind == "chain")
                {
                    checkId (id, bankSlots);
                    Chain c { id, std::move (name), {}, -1 };
                    if (o.count ("slots")) c.slots = parseList (o.at ("slots"));
                    c.control = opt (o, "control", -1);
                    d.chains[id] = c;
                }
                else
                {
                    checkId (id, bankSlots - 1);
                    Multi m { id, std::move (name), {} };
                    if (o.count ("zones")) m.zones = parseList (o.at ("zones"));
                    if (m.zones.empty() || m.zones.size() > 16)
                        fail ("a multi has 1 to 16 zones: " + line);
                    d.multis[id] = m;
                }
            }
            else if (kind == "fill" && words.size() >= 3)
            {
                const auto [first, last] = parseRange (words[2]);
                const auto o = options (words, 3);
                if (words[1] == "program")
                {
                    const auto cats = parseRange (o.count ("cat") ? o.at ("cat") : "0..0");
                    const auto layers = parseList (o.count ("layers") ? o.at ("layers") : "1");
                    for (int id = first; id <= last; ++id)
                    {
                        checkId (id, bankSlots - 1);
                        auto p = programFrom (id, fillName(), o);
                        const int n = id - first;
                        p.cat = cats.first + n % (cats.second - cats.first + 1);
                        p.sub = n % 5;
                        p.layers = layers[(size_t) n % layers.size()];
                        p.vpt = n % 3 == 0 ? 0 : p.vpt;
                        p.assign = n % 4 == 0 ? 0 : p.assign;
                        d.programs[id] = p;
                    }
                }
                else if (words[1] == "chain")
                {
                    const auto types = parseList (o.at ("slots"));
                    for (int id = first; id <= last; ++id)
                    {
                        checkId (id, bankSlots);
                        const int n = id - first;
                        Chain c { id, fillName(), {}, -1 };
                        c.slots = { types[(size_t) n % types.size()] };
                        if (n % 3 == 1)
                            c.slots.push_back (types[(size_t) (n / 3) % types.size()]);
                        c.control = n % 7 == 6 ? -1 : opt (o, "control", -1) + n % 3;
                        d.chains[id] = c;
                    }
                }
                else
                    fail ("fill of what? " + line);
            }
            else
                fail ("cannot read line: " + line);
        }
        return d;
    }

    //==================================================================================================
    // Images
    Bytes nameBytes (const Bytes& name)
    {
        Bytes b (20, ' ');
        std::copy (name.begin(), name.end(), b.begin());
        return b;
    }

    const char* const vptTexts[] = { "Filter Cutoff", "Resonance", "Attack Time", "Release Time", "Vibrato Depth",
                                     "Drawbar Mix", "Chorus Level", "Brightness", "Hammer Noise", "Pedal Depth" };
    const int vptControllers[] = { 1, 11, 71, 72, 200, 74, 73, 2, 4, 64 };

    // A control-entry block of n entries; some descriptions carry a leading marker byte.
    Bytes controlEntries (int n, int idBase)
    {
        Bytes b (4, 0);
        put16 (b, 0, 1);
        put16 (b, 2, n);
        for (int e = 0; e < n; ++e)
        {
            std::string text = vptTexts[e % 10];
            if (e % 3 == 2)
                text.insert (text.begin(), (char) 5);
            const size_t at = b.size();
            b.resize (at + 8 + text.size(), 0);
            put16 (b, at + 2, idBase + e);
            put16 (b, at + 4, vptControllers[e % 10]);
            put16 (b, at + 6, (int) text.size());
            std::memcpy (b.data() + at + 8, text.data(), text.size());
        }
        return b;
    }

    Bytes programImage (const Program& p)
    {
        const size_t vptAt = 250 + 318 * (size_t) p.layers;
        Bytes image (vptAt, 0);
        Filler f ((uint32_t) p.id);
        f.fill (image, 20, image.size());
        auto name = nameBytes (p.name);
        std::copy (name.begin(), name.end(), image.begin());
        std::memcpy (image.data() + 20, "RV8", 3);
        image[30] = (uint8_t) p.cat;
        image[31] = (uint8_t) p.sub;
        image[60] = (uint8_t) p.layers;
        image[80] = (uint8_t) (int8_t) (-(p.id % 24));
        image[83] = (uint8_t) (int8_t) ((p.id % 9) * 8 - 32);
        put16 (image, 109, p.insert);
        image[111] = (uint8_t) ((p.id % 101) | 0x80);
        image[112] = (uint8_t) (p.id % 121);
        put16 (image, 121, p.aux1);
        put16 (image, 133, p.aux2);
        image[157] = p.organ ? 'x' : (uint8_t) ('a' + p.id % 20);

        const auto vpt = controlEntries (p.vpt, 3000 + p.id % 100);
        image.insert (image.end(), vpt.begin(), vpt.end());

        Bytes assign (4 + 4 * (size_t) p.assign, 0);
        put16 (assign, 2, p.assign);
        for (int r = 0; r < p.assign; ++r)
        {
            assign[4 + 4 * r] = (uint8_t) (r % 13);
            assign[5 + 4 * r] = (uint8_t) vptControllers[r % 10 == 4 ? 0 : r % 10];
            assign[6 + 4 * r] = r % 3 == 1 ? 0xFF : (uint8_t) (r * 7);
            assign[7 + 4 * r] = r % 2 == 0 ? 127 : 13;
        }
        image.insert (image.end(), assign.begin(), assign.end());
        return image;
    }

    Bytes chainImage (const Chain& c)
    {
        Bytes image (374, 0);
        Filler f ((uint32_t) c.id + 7777u);
        f.fill (image, 20, image.size());
        auto name = nameBytes (c.name);
        std::copy (name.begin(), name.end(), image.begin());
        if (c.control < 0)
        {
            // No slot marker: nothing in 20..59 may read 0, 0, 20.
            std::fill (image.begin() + 20, image.begin() + 60, (uint8_t) 0x55);
            return image;
        }
        image[20] = 'R'; image[21] = '8'; image[22] = 0; image[23] = 0; image[24] = 20;    // marker at 24
        image[24 + 349] = (uint8_t) c.slots.size();
        for (size_t s = 0; s < c.slots.size(); ++s)
        {
            const int words = 4 + (int) s % 3;
            Bytes slot (8 + 2 * (size_t) words, 0);
            f.fill (slot, 2, slot.size());
            put16 (slot, 0, c.slots[s]);
            put16 (slot, 6, words);
            image.insert (image.end(), slot.begin(), slot.end());
        }
        const auto segment = controlEntries (c.control, 500 + c.id % 50);
        image.insert (image.end(), segment.begin(), segment.end());
        return image;
    }

    // The settings the multi page's zone rows show and edit: the status (2, active), the key range in
    // the zone's head and the program in its tail settings.
    void zoneSettings (Bytes& z, size_t mainEnd, int program, int keyLow, int keyHigh)
    {
        z[2] = 2;
        z[18] = (uint8_t) keyLow;
        z[19] = (uint8_t) keyHigh;
        put16 (z, mainEnd + 45, program);
    }

    // One zone of a multi; its parts are laid out so that the keyboard's zone walk finds each one.
    Bytes zoneImage (int program, int keyLow, int keyHigh, Filler& f)
    {
        Bytes z (1042, 0);
        f.fill (z, 0, z.size(), 0xF0);
        put32 (z, 40, 2);                   // list 1: a placeholder, then a full record
        z[46] = 0xFF;
        put32 (z, 104, 4);                  // list 2: four full records
        const int itemTypes[] = { 0, 1, 2, 3, 4, 7, 0, 1 };
        const int itemSizes[] = { 10, 12, 21, 39, 9, 6, 10, 12 };
        for (size_t pos = 735, i = 0; i < 8; pos += (size_t) itemSizes[i], ++i)
            put32 (z, pos + 3, (uint32_t) itemTypes[i]);
        const size_t r = 858;               // main block, variant 0
        put16 (z, r + 16 + 1, program);
        z[r + 19] = (uint8_t) keyLow;
        z[r + 20] = (uint8_t) keyHigh;
        z[r + 42] = 0;
        z[r + 49] = 1;
        put16 (z, r + 51, 20);
        for (size_t part = 930; part < 978; part += 16)
        {
            z[part + 3] = 1;
            put16 (z, part + 5, 10);
        }
        const size_t mainEnd = 978;
        const size_t finalList = mainEnd + 52;
        put16 (z, finalList, 2);
        z[finalList + 3] = 0;
        zoneSettings (z, mainEnd, program, keyLow, keyHigh);
        return z;
    }

    Bytes multiImage (const Multi& m)
    {
        Bytes image (462, 0);
        Filler f ((uint32_t) m.id + 424242u);
        f.fill (image, 20, image.size(), 0xF0);
        auto name = nameBytes (m.name);
        std::copy (name.begin(), name.end(), image.begin());
        std::memcpy (image.data() + 20, "RV8", 3);
        image[67] = (uint8_t) m.zones.size();
        const int span = 128 / (int) m.zones.size();
        for (size_t k = 0; k < m.zones.size(); ++k)
        {
            const int low = (int) k * span;
            const int high = k + 1 == m.zones.size() ? 127 : low + span - 1;
            auto zone = zoneImage (m.zones[k], low, high, f);
            image.insert (image.end(), zone.begin(), zone.end());
        }
        return image;
    }

    //==================================================================================================
    // Self-checks: the blocks must come back as described.
    int zoneWalkEnd (const Bytes& b, size_t s)
    {
        auto at = [&] (size_t i) -> int { return i < b.size() ? b[i] : 0; };
        auto be32 = [&] (size_t i) { return (at (i) << 24) | (at (i + 1) << 16) | (at (i + 2) << 8) | at (i + 3); };
        size_t p = s + 43;
        for (int n = be32 (s + 40); n > 0; --n)
            p += at (p + 3) == 0xFF ? 3 : 53;
        size_t q = p + 8;
        for (int n = be32 (p + 5); n > 0; --n)
            q += at (q + 4) == 0xFF ? 4 : 157;
        for (int i = 0; i < 8; ++i)
        {
            const int t = be32 (q + 3);
            q += t == 0 ? 10 : t == 1 ? 12 : t == 2 ? 21 : t == 3 ? 39 : t == 4 ? 9 : 6;
        }
        const size_t r = q + 4;
        if (at (r + 42) == 1)
            fail ("zone main block took the other variant");
        size_t c = r + 52;
        if ((int8_t) at (r + 49) > 0) { const int l = get16 (b, c - 1); c += (size_t) l; }
        for (int i = 0; i < 3; ++i)
        {
            const size_t rr = c; c = rr + 6;
            if ((int8_t) at (rr + 3) > 0) { const int l = get16 (b, c - 1); c += (size_t) l; }
        }
        const size_t f = c + 52;
        if (at (f + 3) == 1)
            fail ("zone final list would be rotated");
        if (get16 (b, r + 17) == 0)
            fail ("zone without a program");
        if (get16 (b, c + 45) != get16 (b, r + 17))
            fail ("zone's tail settings name another program");
        return (int) (f + 4 * (size_t) get16 (b, f) + 4);
    }

    Bytes buildBank (const BankFormat& fmt, const std::map<int, Bytes>& images)
    {
        const std::string open = std::string (fmt.word) + fmt.dat + ">";
        const std::string close = std::string ("<") + fmt.word + fmt.dat;
        Bytes bank;
        auto add = [&] (const std::string& s) { bank.insert (bank.end(), s.begin(), s.end()); };
        add (std::string (fmt.word) + "Bank>");
        for (int id = 1; id <= bankSlots; ++id)
        {
            char digits[8];
            std::snprintf (digits, sizeof (digits), "%04d", id);
            add (open + digits);
            add (fmt.subTag);
            if (auto it = images.find (id); it != images.end())
            {
                const std::string text (it->second.begin(), it->second.end());
                for (const auto* tag : { open.c_str(), close.c_str(), fmt.subTag, fmt.closeSubTag })
                    if (text.find (tag) != std::string::npos)
                        fail ("tag text inside image " + std::to_string (id));
                bank.insert (bank.end(), it->second.begin(), it->second.end());
            }
            add (fmt.closeSubTag);
            add (close + digits);
        }
        add (std::string ("<") + fmt.word + "Bank");
        return bank;
    }

    void checkReferences (const Description& d)
    {
        auto chainOk = [&] (int c) { return c == 0 || d.chains.count (c) > 0; };
        for (const auto& [id, p] : d.programs)
        {
            if (id >= 2048 || ! chainOk (p.insert) || ! chainOk (p.aux1) || ! chainOk (p.aux2))
                fail ("program " + std::to_string (id) + ": id or effect chain out of place");
            if (p.layers < 0 || p.layers > 32 || p.vpt > 255 || p.assign > 255)
                fail ("program " + std::to_string (id) + ": bad counts");
        }
        for (const auto& [id, c] : d.chains)
            if ((id >= 4086 && id != bankSlots) || c.slots.size() > 15)
                fail ("chain " + std::to_string (id) + ": id or slot count out of place");
        for (const auto& [id, m] : d.multis)
            for (int z : m.zones)
                if (! d.programs.count (z))
                    fail ("multi " + std::to_string (id) + " plays a program that does not exist");
    }

    //==================================================================================================
    void writeArray (std::ostream& out, const char* name, const Bytes& bytes)
    {
        out << "alignas (16) static const char " << name << "[] =\n";
        for (size_t i = 0; i < bytes.size(); i += 96)
        {
            out << "    \"";
            for (size_t j = i; j < bytes.size() && j < i + 96; ++j)
            {
                const auto c = bytes[j];
                if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?')
                    out << (char) c;
                else
                {
                    char esc[8];
                    std::snprintf (esc, sizeof (esc), "\\%03o", c);
                    out << esc;
                }
            }
            out << "\"\n";
        }
        out << "    ;\n\n";
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: ombrel_factorygen DESCRIPTION OUTPUT.cpp [BANKDIR]\n";
        return 2;
    }
    try
    {
        const auto d = readDescription (argv[1]);
        checkReferences (d);

        std::map<int, Bytes> programs, chains, multis;
        for (const auto& [id, p] : d.programs) programs[id] = programImage (p);
        for (const auto& [id, c] : d.chains)   chains[id] = chainImage (c);
        for (const auto& [id, m] : d.multis)
        {
            multis[id] = multiImage (m);
            int s = 462;
            for (size_t z = 0; z < m.zones.size(); ++z)
                s = zoneWalkEnd (multis[id], (size_t) s);
            if (s != (int) multis[id].size())
                fail ("multi " + std::to_string (id) + ": zone walk does not end at the image end");
        }

        const auto programBank = buildBank (programFormat, programs);
        const auto multiBank = buildBank (multiFormat, multis);
        const auto chainBank = buildBank (chainFormat, chains);

        std::ostringstream out;
        out << "// Generated by tools/factorygen from factory_banks.txt. Do not edit.\n"
               "#include \"model/FactoryRecords.h\"\n\n";
        writeArray (out, "programRecords", programBank);
        writeArray (out, "multiRecords", multiBank);
        writeArray (out, "chainRecords", chainBank);
        out << "FactoryRecords::View FactoryRecords::view (int typeCode)\n{\n"
               "    switch (typeCode)\n    {\n"
               "        case 138: return { programRecords, sizeof (programRecords) - 1 };\n"
               "        case 155: return { multiRecords, sizeof (multiRecords) - 1 };\n"
               "        case 156: return { chainRecords, sizeof (chainRecords) - 1 };\n"
               "        default:  return {};\n    }\n}\n\n"
               "juce::MemoryBlock FactoryRecords::get (int typeCode)\n{\n"
               "    const auto v = view (typeCode);\n"
               "    return v.size > 0 ? juce::MemoryBlock (v.data, v.size) : juce::MemoryBlock();\n}\n";

        std::ofstream file (argv[2], std::ios::binary);
        file << out.str();
        if (! file)
            fail (std::string ("cannot write ") + argv[2]);

        if (argc > 3)
        {
            const std::pair<const char*, const Bytes*> raw[] = { { "/programs.bank", &programBank },
                                                                 { "/multis.bank", &multiBank },
                                                                 { "/chains.bank", &chainBank } };
            for (const auto& [leaf, bytes] : raw)
                std::ofstream (std::string (argv[3]) + leaf, std::ios::binary)
                    .write (reinterpret_cast<const char*> (bytes->data()), (std::streamsize) bytes->size());
        }
        std::cout << "factory records: " << programs.size() << " programs (" << programBank.size() << " bytes), "
                  << multis.size() << " multis (" << multiBank.size() << " bytes), " << chains.size()
                  << " effect chains (" << chainBank.size() << " bytes)\n";
    }
    catch (const std::exception& e)
    {
        std::cerr << "factorygen: " << e.what() << "\n";
        std::remove (argv[2]);
        return 1;
    }
    return 0;
}

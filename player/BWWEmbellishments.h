#pragma once

#include "player/TuneNoteList.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The embellishment tokens of the BWW format and the gracenotes each adds to the play list:
// 366 tokens in ten families, tried in family order (gracenotes, double gracenotes, doublings,
// strikes, double strikes, triple strikes, taorluaths/birls/throws/peles, grips, complex
// movements and cadences, echo beats). A family of movements also reshapes the melody note
// written before it. Tokens are matched exactly, letter case significant.
//
// The table is built once, on first use, and only read afterwards (any thread).
class BWWEmbellishments
{
public:
    static constexpr int numFamilies = 10;

    struct Grace
    {
        int note = 0;
        double units = 1.0;
    };

    // How a movement reshapes the note before it.
    enum class Insert { nothing, highG, byNote };

    struct Embellishment
    {
        int family = 0;   // 1 to numFamilies
        std::vector<Grace> graces;

        bool reshapes = false;
        bool shorten = false;       // the note before becomes 0.75 beat
        Insert insert = Insert::nothing;
        int closingNote = -1;       // a melody note of 0.25 beat appended after the gracenotes
    };

    static const BWWEmbellishments& get();

    const Embellishment* find (std::string_view token) const;

    // Adds the token's entries to the list; false when the token is none of the table's.
    bool apply (std::string_view token, TuneNoteList& list) const;

    static void apply (const Embellishment& embellishment, TuneNoteList& list);

    int size() const noexcept { return (int) table.size(); }
    int countInFamily (int family) const;

private:
    BWWEmbellishments();

    void add (int family, const std::string& token, std::vector<Grace> graces);
    void addReshaping (const std::string& token, bool shorten, Insert insert, std::vector<Grace> graces, int closing);

    struct Hash
    {
        using is_transparent = void;
        size_t operator() (std::string_view s) const noexcept { return std::hash<std::string_view>{} (s); }
    };

    std::unordered_map<std::string, Embellishment, Hash, std::equal_to<>> table;
};

#include "player/BWWRepeats.h"

bool BWWRepeats::parseMark (std::string_view token, std::string_view previousUntaken, int entryCount)
{
    Type type;

    if (token == "''!I")
        type = partEnd;
    else if (token == "I!''")
        type = partStart;
    else if (token == "'1")
        type = firstEnding;
    else if (token == "'2")
        type = secondEnding;
    else if (token == "_'")
        type = endingEnd;
    else
        return false;

    if (type == endingEnd && previousUntaken == "^te")
        return true;

    marks.push_back ({ type, entryCount });
    return true;
}

void BWWRepeats::unfold (std::vector<TuneEntry>& entries) const
{
    // Entries inserted (less those removed) so far: every mark's count is read shifted by it.
    long offset = 0;

    const auto at = [&] (size_t k) { return (long) marks[k].count + offset; };
    const auto typesBefore = [&] (size_t i, std::initializer_list<Type> types)
    {
        if (i < types.size())
            return false;

        auto k = i - types.size();
        for (auto t : types)
            if (marks[k++].type != t)
                return false;
        return true;
    };
    // Positions in the list, in order, none past its end.
    const auto inOrder = [&] (std::initializer_list<long> positions)
    {
        long previous = 0;
        for (auto p : positions)
        {
            if (p < previous)
                return false;
            previous = p;
        }
        return previous <= (long) entries.size();
    };
    const auto copyInto = [&] (long from, long to, long where)
    {
        const std::vector<TuneEntry> part (entries.begin() + from, entries.begin() + to);
        entries.insert (entries.begin() + where, part.begin(), part.end());
    };
    const auto erase = [&] (long from, long count)
    {
        entries.erase (entries.begin() + from, entries.begin() + from + count);
    };

    for (size_t i = 1; i < marks.size(); ++i)
    {
        if (marks[i].type != partEnd)
            continue;

        const long end = at (i);

        if (typesBefore (i, { partStart }))
        {
            // A ... becomes A A.
            const long start = at (i - 1);

            if (! inOrder ({ start, end }))
                continue;

            copyInto (start, end, end);
            offset += end - start;
        }
        else if (typesBefore (i, { partStart, firstEnding, endingEnd }))
        {
            // A '1 B _' becomes A B A.
            const long start = at (i - 3), first = at (i - 2);

            if (! inOrder ({ start, first, end }))
                continue;

            copyInto (start, first, end);
            offset += first - start;
        }
        else if (typesBefore (i, { partStart, firstEnding, endingEnd, secondEnding, endingEnd }))
        {
            // A '1 B _' '2 C _' becomes A B A C: the part with both endings is copied, the first
            // ending leaves the copy and the second ending leaves the first pass.
            const long start = at (i - 5), first = at (i - 4), firstEnd = at (i - 3);
            const long second = at (i - 2), secondEnd = at (i - 1);

            if (! inOrder ({ start, first, firstEnd, second, secondEnd, end }))
                continue;

            copyInto (start, end, end);
            erase (end + (first - start), firstEnd - first);
            erase (second, secondEnd - second);
            offset += (end - start) - (firstEnd - first) - (secondEnd - second);
        }
    }
}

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
    if (marks.empty())
        return;

    // The list as it is played, built in one pass: the entries up to each end mark, then the
    // copy that mark asks for. Positions are the counts of the marks in the list as read.
    std::vector<TuneEntry> played;
    played.reserve (entries.size() * 2);

    const auto size = (long) entries.size();
    long next = 0; // the first entry not yet in the played list

    const auto count = [&] (size_t k) { return (long) marks[k].count; };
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
    // Positions in order, none before the entries still to come nor past the list's end.
    const auto inOrder = [&] (std::initializer_list<long> positions)
    {
        long previous = next;
        for (auto p : positions)
        {
            if (p < previous)
                return false;
            previous = p;
        }
        return previous <= size;
    };
    const auto emit = [&] (long from, long to)
    {
        played.insert (played.end(), entries.begin() + from, entries.begin() + to);
    };

    for (size_t i = 1; i < marks.size(); ++i)
    {
        if (marks[i].type != partEnd)
            continue;

        const long end = count (i);

        if (typesBefore (i, { partStart }))
        {
            // A ... becomes A A.
            const long start = count (i - 1);

            if (! inOrder ({ start, end }))
                continue;

            emit (next, end);
            emit (start, end);
        }
        else if (typesBefore (i, { partStart, firstEnding, endingEnd }))
        {
            // A '1 B _' becomes A B A.
            const long start = count (i - 3), first = count (i - 2);

            if (! inOrder ({ start, first, end }))
                continue;

            emit (next, end);
            emit (start, first);
        }
        else if (typesBefore (i, { partStart, firstEnding, endingEnd, secondEnding, endingEnd }))
        {
            // A '1 B _' '2 C _' becomes A B A C: the first pass without the second ending, then
            // the part again without the first.
            const long start = count (i - 5), first = count (i - 4), firstEnd = count (i - 3);
            const long second = count (i - 2), secondEnd = count (i - 1);

            if (! inOrder ({ start, first, firstEnd, second, secondEnd, end }))
                continue;

            emit (next, second);
            emit (secondEnd, end);
            emit (start, first);
            emit (firstEnd, end);
        }
        else
        {
            continue;
        }

        next = end;
    }

    emit (next, size);
    entries.swap (played);
}

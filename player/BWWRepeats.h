#pragma once

#include "player/TuneNoteList.h"

#include <string_view>
#include <vector>

// The repeat and ending marks of a BWW tune. While the lines are read each mark is noted with
// the number of play-list entries at that moment; after the last line unfold copies the repeated
// parts into place, so that the list holds the tune in the order it is played.
//
//   "I!''" start of a repeated part      "''!I" end of a repeated part
//   "'1"   start of the first ending     "'2"   start of the second ending     "_'" end of an ending
class BWWRepeats
{
public:
    enum Type { partStart, partEnd, firstEnding, secondEnding, endingEnd };

    struct Mark
    {
        Type type;
        int count;   // entries in the list when the mark was read
    };

    // Takes a repeat token and notes its mark; an ending's end right after an untaken "^te" is
    // taken without a mark. False for any other token.
    bool parseMark (std::string_view token, std::string_view previousUntaken, int entryCount);

    // Copies the repeated parts into the list:
    //   A ''!I after I!'' A                         plays A A
    //   I!'' A '1 B _' ''!I                          plays A B A
    //   I!'' A '1 B _' '2 C _' ''!I                  plays A B A C
    // An end mark that fits none of these is ignored.
    void unfold (std::vector<TuneEntry>& entries) const;

    const std::vector<Mark>& getMarks() const noexcept { return marks; }

private:
    std::vector<Mark> marks;
};

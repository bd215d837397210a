#pragma once

#include "ZelvGallerySheet.h"

#include "ui/ZVMainFrame.h"

// The editor's main frame for the sheets of its pages and dialogs, on the home page, with the
// first-run pages closed; a sheet then opens what it shows.
std::unique_ptr<ZVMainFrame> makeGalleryFrame (ZelvGalleryContext& sheet);

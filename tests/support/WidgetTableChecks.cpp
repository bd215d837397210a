/*
 * Walks the rows of a page's widget table once, in table order, and collects a line of text for
 * every broken rule instead of stopping at the first. The names and bounds of the rows already
 * passed sit in two parallel arrays, so a parent is found only if it stands earlier in the table.
 * Bound parameters are looked up in the registries of the given context, and pictures in the art
 * set.
 */
#include "WidgetTableChecks.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "ui/ZelvArt.h"

namespace zelvtest
{
namespace
{
// Parameter type codes: 0 double, 1 string, 2 note, 3 bool, 4 string enum, 5 note enum.
bool kindFits (ZelvWidgetRow::Kind kind, int type)
{
    // The default accepts every type that exists, including for kinds that bind no parameter, so
    // bindsNothing has to be asked first. A string (1) or a note enum (5) fits none of the kinds
    // named here.
    switch (kind)
    {
        case ZelvWidgetRow::textButton:
        case ZelvWidgetRow::imageButton:   return type == 3;
        case ZelvWidgetRow::rotarySlider:
        case ZelvWidgetRow::stepperSlider:
        case ZelvWidgetRow::linearSlider:  return type == 0 || type == 2;
        case ZelvWidgetRow::comboBox:      return type == 4;
        default:                           return type >= 0;
    }
}

bool bindsNothing (ZelvWidgetRow::Kind kind)
{
    return kind == ZelvWidgetRow::zelvGroup || kind == ZelvWidgetRow::plainGroup
        || kind == ZelvWidgetRow::presetLabel || kind == ZelvWidgetRow::levelMeter;
}
}

juce::StringArray problemsOfWidgetTable (std::span<const ZelvWidgetRow> rows, ZelvContext& context,
                                         juce::Rectangle<int> pageBounds)
{
    juce::StringArray problems;
    juce::StringArray fields;
    juce::Array<juce::Rectangle<int>> boundsOfFields;

    for (const auto& row : rows)
    {
        const juce::String field (row.field);
        if (fields.contains (field))
            problems.add (field + ": field given twice");

        const juce::String id (row.parameterId);
        if (id.isNotEmpty())
        {
            ZelvAbstractParameterManager* registry = row.look.global
                ? static_cast<ZelvAbstractParameterManager*> (context.globalSettings)
                : static_cast<ZelvAbstractParameterManager*> (context.parameterRegistry);
            const auto type = registry->getParameterType (id);
            if (type < 0)
                problems.add (field + ": no parameter " + id + (row.look.global ? " in the global settings" : " in the preset registry"));
            else if (bindsNothing (row.kind) || ! kindFits (row.kind, type))
                problems.add (field + ": " + id + " (type " + juce::String (type) + ") does not fit its widget");
        }

        if (row.kind == ZelvWidgetRow::imageButton)
            for (const auto* picture : { row.look.normalPicture, row.look.overPicture, row.look.downPicture })
                if (picture != nullptr && ! ZelvArt::exists (picture))
                    problems.add (field + ": no picture " + juce::String (picture) + " in the art set");

        // Bounds are relative to the parent, so only the size of the outer rectangle counts: a
        // parent at (100, 50) sized 200 x 80 admits children within (0, 0, 200, 80).
        auto outer = pageBounds.withZeroOrigin();
        if (row.look.parent != nullptr)
        {
            const auto parentIndex = fields.indexOf (row.look.parent);
            if (parentIndex < 0)
                problems.add (field + ": parent " + juce::String (row.look.parent) + " not named before it");
            else
                outer = boundsOfFields[parentIndex].withZeroOrigin();
        }
        if (! outer.contains (row.bounds))
            problems.add (field + ": bounds " + row.bounds.toString() + " outside " + outer.toString());

        // Added last, so that a row cannot be its own parent, and added even for a repeated name,
        // so that both arrays keep the same indices.
        fields.add (field);
        boundsOfFields.add (row.bounds);
    }
    return problems;
}
}

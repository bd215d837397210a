/*
 * Builds one piano at fixed bounds on the source's keyboard state, or on the panel's own state
 * without one.
 */
#include "ui/KeyboardPanel.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvParameterIds.h"

KeyboardPanel::KeyboardPanel (ZelvContext& context)
{
    auto& state = context.getSource() != nullptr ? context.getSource()->keyboardState : unheard;

    piano = std::make_unique<ZelvPianoComponent> (state);
    piano->setName ("upperKeyboard");
    addAndMakeVisible (*piano);
    piano->setBounds (0, 16, 1024, 478);
    piano->bindToParameters (context, ZelvIds::CHANTER_NOTE);

    setSize (width, height);
    // setSize() leaves the piano's bounds alone, so its layout is run again after binding.
    piano->resized();
}

KeyboardPanel::~KeyboardPanel() = default;

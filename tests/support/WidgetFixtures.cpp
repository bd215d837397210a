/*
 * Plays a single finger on a component by calling its mouse handlers directly, without going
 * through the desktop's event dispatch. It also sets up a processor over a small dictionary in
 * three languages, and paints components into images whose pixels a test can examine. The
 * dictionary table feeds both the files written to the library and translated(), so the expected
 * texts and the loaded ones come from one source.
 */
#include "WidgetFixtures.h"

#include "MessagePump.h"
#include "ParameterTestSupport.h"

#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

namespace zelvtest
{
Finger::Finger (juce::Component& component)
    : target (&component)
{
}

// Positions are kept in screen coordinates and converted for each event, so they stay right if the
// component moves during a drag. The target is used unchecked here, so callers test it first.
juce::MouseEvent Finger::event (int clicks, bool dragged, juce::ModifierKeys modifiers) const
{
    auto* component = target.getComponent();
    const auto local = component->getLocalPoint (nullptr, current).toFloat();
    const auto downAt = component->getLocalPoint (nullptr, pressedAt).toFloat();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, component, component,
                             juce::Time::getCurrentTime(), downAt, pressTime, clicks, dragged);
}

void Finger::press (juce::Point<int> screenPosition)
{
    if (target == nullptr)
        return;

    pressedAt = current = screenPosition;
    pressTime = juce::Time::getCurrentTime();
    target->mouseDown (event (1, false, juce::ModifierKeys::leftButtonModifier));
}

void Finger::pressAtCentre()
{
    if (target != nullptr)
        press (target->getScreenBounds().getCentre());
}

void Finger::moveTo (juce::Point<int> screenPosition)
{
    if (target == nullptr)
        return;

    current = screenPosition;
    // Dragged means away from the pressed point at this moment: after moveBy (5, 0) it is true,
    // and after a following moveBy (-5, 0) it is false again.
    target->mouseDrag (event (1, current != pressedAt, juce::ModifierKeys::leftButtonModifier));
}

void Finger::moveBy (int dx, int dy)
{
    // Counts from the latest position, not from the press, so moveBy (3, 0) twice ends 6 to the
    // right.
    moveTo (current + juce::Point<int> (dx, dy));
}

void Finger::release()
{
    if (target != nullptr)
        target->mouseUp (event (1, current != pressedAt, {}));
}

// Sends only the second click of the pair, with a click count of 2, at the finger's last position.
// The target is tested again after each handler, because a handler may delete the component.
void Finger::doubleClick()
{
    if (target == nullptr)
        return;

    pressedAt = current;
    target->mouseDown (event (2, false, juce::ModifierKeys::leftButtonModifier));

    if (target != nullptr)
        target->mouseDoubleClick (event (2, false, juce::ModifierKeys::leftButtonModifier));

    if (target != nullptr)
        target->mouseUp (event (2, false, {}));
}

void Finger::tap()
{
    pressAtCentre();
    release();
}

// Each row holds the key, then English, French and Spanish. Accented letters are written as UTF-8
// bytes, so the texts must be read through CharPointer_UTF8.
const Dictionary widgetDictionary[] {
    { "_volume", "Volume", "Volume g\xc3\xa9n\xc3\xa9ral", "Volumen" },
    { "_valve_on", "Bag valve", "Valve du sac", "V\xc3\xa1lvula" },
    { "_rev_cht_on", "Chanter reverb", "R\xc3\xa9verb\xc3\xa9ration", "Reverberaci\xc3\xb3n" },
    { "_cancel", "Cancel", "Annuler", "Cancelar" },
    { "_drones", "Drones", "Bourdons", "Roncos" },
    { "_home", "Home", "Accueil", "Inicio" },
    { "_effects", "Effects", "Effets", "Efectos" },
    { "_preset", "Preset", "Pr\xc3\xa9r\xc3\xa9glage", "Preajuste" },
    { "_tone_grp", "Tuning", "Accord", "Afinaci\xc3\xb3n" },
};

const int widgetDictionarySize = (int) std::size (widgetDictionary);

// An unknown key comes back unchanged. Any language other than English or French gives the Spanish
// text.
juce::String translated (const juce::String& key, int language)
{
    for (const auto& entry : widgetDictionary)
        if (key == entry.key)
            return juce::CharPointer_UTF8 (language == WidgetWorld::english  ? entry.english
                                           : language == WidgetWorld::french ? entry.french
                                                                              : entry.spanish);
    return key;
}

namespace
{
void writeDictionaries (const juce::File& library)
{
    struct Language
    {
        const char* file;
        const char* name;
        int index;
    };

    // The literal for the French name is split after its escape, because a hex escape takes in all
    // the hex digits that follow and would swallow the "a".
    for (const auto& language : { Language { "english.ZVD", "english", WidgetWorld::english },
                                  Language { "espanol.ZVD", "espa\xc3\xb1ol", WidgetWorld::spanish },
                                  Language { "francais.ZVD", "fran\xc3\xa7" "ais", WidgetWorld::french } })
    {
        juce::XmlElement root ("DICTIONNAIRE");
        root.setAttribute ("language", juce::CharPointer_UTF8 (language.name));

        for (const auto& entry : widgetDictionary)
        {
            auto* word = root.createNewChildElement ("MOT");
            word->setAttribute ("label", entry.key);
            word->setAttribute ("translation", translated (entry.key, language.index));
        }

        auto file = library.getChildFile ("Dictionnaries").getChildFile (language.file);
        file.getParentDirectory().createDirectory();
        root.writeTo (file);
    }
}
}

WidgetWorld::WidgetWorld()
{
    // Written before the processor is made, so that the files are there for anything it loads
    // while being built.
    writeDictionaries (folders.factoryLibrary());
    processor = std::make_unique<ZelvaneAudioProcessor>();
    pumpMessages (5);
}

WidgetWorld::~WidgetWorld()
{
    closeInstance();
}

void WidgetWorld::setLanguage (int language)
{
    global().getStringEnumParameter (ZelvIds::LANGUAGE)->setSelectedValue (language, false);
    pumpMessages (5);
}

// Resetting an empty pointer does nothing, so a test may close the instance early and the
// destructor can call this again.
void WidgetWorld::closeInstance()
{
    processor.reset();
}

juce::Image paintToImage (juce::Component& component)
{
    // A component without a size still gets an image of 1 by 1, since an image needs a positive
    // width and height.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    // Gives a known opaque background wherever the component paints nothing.
    g.fillAll (juce::Colours::black);
    // The second argument makes the component's own alpha level be ignored.
    component.paintEntireComponent (g, true);
    return image;
}
}

// The content tool: writes the factory library and the files compiled into the program from
// the readable sources in resources/, checks what it wrote, and renders a demo for listening.
//
//   zelvcontent library  <resources folder> <library folder>
//   zelvcontent embedded <resources folder> <output folder>
//   zelvcontent check    <library folder>
//   zelvcontent demo     <library folder> <output.wav>

#include "ZelvDemoRenderer.h"
#include "ZelvLibraryBuilder.h"

#include <iostream>

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);
    auto path = [&] (int i) { return juce::File::getCurrentWorkingDirectory().getChildFile (args[i]); };
    const auto started = juce::Time::getMillisecondCounterHiRes();

    try
    {
        if (args.size() == 3 && args[0] == "library")
            ZelvLibraryBuilder (path (1)).buildLibrary (path (2));
        else if (args.size() == 3 && args[0] == "embedded")
            ZelvLibraryBuilder (path (1)).buildEmbedded (path (2));
        else if (args.size() == 2 && args[0] == "check")
            return ZelvLibraryBuilder::checkLibrary (path (1)) == 0 ? 0 : 1;
        else if (args.size() == 3 && args[0] == "demo")
            ZelvDemoRenderer::render (path (1), "zelvane_presets.ZVL", "Highland Pipes", path (2));
        else
        {
            std::cerr << "usage: zelvcontent library|embedded <resources> <output>\n"
                         "       zelvcontent check <library>\n"
                         "       zelvcontent demo <library> <output.wav>\n";
            return 2;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "zelvcontent: " << e.what() << "\n";
        return 1;
    }

    std::cout << "zelvcontent " << args[0] << ": done in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s\n";
    return 0;
}

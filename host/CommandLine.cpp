/*
 * Turns the command-line arguments into Options, throwing HostError on any argument it cannot
 * place. kUsage is the help text for the flags it accepts. Only one bare argument is taken, as the
 * session file; a second one, or any unknown argument starting with "-", is refused.
 */
#include "CommandLine.h"

#include "HostError.h"

namespace host
{
const char* const kUsage =
    "usage: quillet-host SESSION.json [--plugin PATH_OR_LV2_URI] [--out FOLDER] [--overwrite] [--quiet]\n"
    "                    [--timing FILE]\n"
    "Renders every track of the session through its own copy of the plug-in (default: the VST3\n"
    "built with this host) and writes the processed tracks, the mix, each copy's state, a report\n"
    "and a picture of the give-way into the output folder, which is replaced as a whole.\n"
    "  --plugin     a .vst3 or .lv2 bundle, or an LV2 URI\n"
    "  --out        the output folder (default: the session's \"output\", else out/ beside it)\n"
    "  --overwrite  replace the output folder even if it holds files this host did not write\n"
    "  --quiet      no progress lines\n"
    "  --timing     also write the render time into FILE (JSON), for benchmarks; the outputs\n"
    "               leave it out so that a render repeats byte for byte\n";

Options parseArguments (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        // This consumes the following argument as the flag's value by advancing i, so the value is
        // never parsed as an argument itself. A flag in last place has no value and throws.
        auto valueOf = [&] (const juce::String& flag)
        {
            if (i + 1 >= args.size())
                throw HostError (flag + " needs a value");
            return args[++i];
        };
        if (args[i] == "--plugin")
            options.plugin = valueOf (args[i]);
        else if (args[i] == "--out")
            options.outputFolder = valueOf (args[i]);
        else if (args[i] == "--timing")
            options.timingFile = juce::File::getCurrentWorkingDirectory().getChildFile (valueOf (args[i]));
        else if (args[i] == "--quiet")
            options.quiet = true;
        else if (args[i] == "--overwrite")
            options.overwrite = true;
        else if (args[i].startsWith ("-") || options.session != juce::File())
            throw HostError ("unexpected argument \"" + args[i] + "\" (see --help)");
        else
            options.session = juce::File::getCurrentWorkingDirectory().getChildFile (args[i]);
    }
    // Flags alone, with no session, are refused after the whole list has been read.
    if (options.session == juce::File())
        throw HostError ("no session file given (see --help)");
    return options;
}
} // namespace host

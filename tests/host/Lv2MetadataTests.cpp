// The LV2 bundle's metadata against the LV2 schemas, with Debian's validator.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Faults that JUCE 7.0.5's LV2 writer puts into every bundle it generates;
// they are not in this project's hands. Any other fault fails the test.
struct KnownFault
{
    const char* message;
    const char* detail;   // text in the fault's subject, predicate or object
};

const KnownFault kJuceFaults[] = {
    { "Use of undefined property", ":Program" },                               // preset states use an undeclared property
    { "has no label", ":Program" },
    { "Subject not in domain <http://lv2plug.in/ns/lv2core#Port>", "lv2core#portProperty" },   // port properties on parameters
    { "Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>", "ui#noUserResize" },
    { "Object not in range <http://lv2plug.in/ns/lv2core#Feature>", "options#interface" },
    { "Subject not in domain <http://usefulinc.com/ns/doap#Project>", "doap#" },   // maintainer and release on the plug-in
};

bool isKnown (const juce::String& fault)
{
    for (auto& known : kJuceFaults)
        if (fault.contains (known.message) && fault.contains (known.detail))
            return true;
    return false;
}

// Splits the validator's output into faults: an "error:" line and the
// indented lines under it.
juce::StringArray faultsIn (const juce::String& output)
{
    juce::StringArray faults;
    for (auto& line : juce::StringArray::fromLines (output))
    {
        if (line.startsWith ("error:") && ! line.startsWith ("error: Found"))
            faults.add (line);
        else if (line.startsWith (" ") && ! faults.isEmpty())
            faults.getReference (faults.size() - 1) << " " << line.trim();
    }
    return faults;
}
} // namespace

TEST (Lv2Metadata, ValidatesAgainstTheLv2SchemasApartFromJucesKnownFaults)
{
    juce::File bundle (QUILLET_LV2_BUNDLE);
    auto ttl = bundle.findChildFiles (juce::File::findFiles, false, "*.ttl");
    ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile()) << bundle.getFullPathName();

    juce::StringArray command { "lv2_validate" };
    for (auto& file : ttl)
        command.add (file.getFullPathName());
    juce::ChildProcess validator;
    ASSERT_TRUE (validator.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        << "lv2_validate is missing (scripts/setup.sh test installs lv2-dev and sordi)";
    auto output = validator.readAllProcessOutput();
    validator.waitForProcessToFinish (60000);

    EXPECT_FALSE (output.contains ("Failed to read") || output.contains ("error: Syntax")) << output;
    EXPECT_TRUE (validator.getExitCode() == 0 || output.contains ("restrictions)")) << "the validator did not run: " << output;
    for (auto& fault : faultsIn (output))
        EXPECT_TRUE (isKnown (fault)) << fault;

    auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains ("<" JucePlugin_LV2URI ">")) << "the plug-in's own URI, not a generated one";
}

#pragma once

#include <gtest/gtest.h>

#include "ClapTestHost.h"
#include "core/OndrelProcessor.h"
#include "formats/clap/ClapPlugin.h"
#include "support/ProcessorFixture.h"

#include <memory>

namespace testsupport
{
/** The CLAP layer's plug-in created in this process, hosted by the test host, with its
    processor at hand for what an editor would do. */
struct InProcessPlugin
{
    InProcessPlugin()
        : plugin (std::make_unique<clap_test::HostedPlugin> (host, kestrin::clap::createPlugin (host.clapHost())))
    {
        if (plugin->isValid())
            processor = dynamic_cast<OndrelProcessor*> (kestrin::clap::ClapPlugin::from (plugin->get()).getProcessor());
        if (processor != nullptr)
            processor->setRandomSeed (fixedSeed);
    }

    ~InProcessPlugin()
    {
        plugin.reset();
        EXPECT_TRUE (host.violations().empty());
    }

    clap_id idOf (const juce::AudioProcessorParameter& parameter) const
    {
        return *plugin->idOf (parameter.getName (256).toStdString());
    }

    clap_test::ClapTestHost host;
    std::unique_ptr<clap_test::HostedPlugin> plugin;
    OndrelProcessor* processor = nullptr;
};

} // namespace testsupport

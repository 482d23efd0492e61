// Captures what the Cabinet library shows and launches, and puts its hooks back afterwards.
#pragma once

#include "../cabwrite/CabTestUtil.h"
#include "cabinet/basCabUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CabinetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cabinet::basCabUtil::setMessageSink([this](const std::string &title, const std::string &text) {
            // The library's own boxes carry its title; the reader's folder message has its own.
            if (title == "Cabinet")
                messages.push_back(text);
            else
                otherBoxes.push_back(title + "|" + text);
        });
        cabinet::basCabUtil::setLauncher([this](const std::string &path) { launched.push_back(path); });
        cabinet::basCabUtil::setRunAfterExtractionAllowed(false);
    }
    void TearDown() override
    {
        cabinet::basCabUtil::setMessageSink(nullptr);
        cabinet::basCabUtil::setLauncher(nullptr);
        cabinet::basCabUtil::setRunAfterExtractionAllowed(false);
        cabinet::basCabUtil::setLibraryFolder("");
    }

    cabtest::TempDir dir;
    std::vector<std::string> messages;
    std::vector<std::string> otherBoxes;
    std::vector<std::string> launched;
};

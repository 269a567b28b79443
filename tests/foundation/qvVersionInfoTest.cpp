/*
 * Reads version information through TqvVersionInfo from two kinds of file: the running test
 * program, whose numbers must match the macros of the build, and a file that carries none. The
 * first test needs a program that was built with its version data embedded, and it checks texts,
 * single numbers and formatted versions against each other. The second fixes the neutral answers,
 * empty texts and zeros.
 */
#include "qvVersionInfo.h"
#include "qvUtils.h"
#include "qvVersionConfig.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The project's version as the build wrote it.
const QString ProjectVersion = QStringLiteral("%1.%2.%3.%4")
                                   .arg(QV_VERSION_MAJOR)
                                   .arg(QV_VERSION_MINOR)
                                   .arg(QV_VERSION_RELEASE)
                                   .arg(QV_VERSION_BUILD);

TEST(TqvVersionInfo, TheProgramsOwnFileCarriesTheProductsVersion)
{
    const QString program = QCoreApplication::applicationFilePath();
    TTestDir dir;
    // An empty name, the program's own path and a path that does not exist must all lead to the
    // program's file. The loop therefore runs the same checks for each, and FileName() reports the
    // file really used, not the name passed in.
    for (const QString& name : {QString(), program, dir.FilePath("missing.exe")}) {
        const TqvVersionInfo info(name);
        EXPECT_EQ(info.FileName(), program) << name.toStdString();
        ASSERT_TRUE(info.VersionInfoAvailable());
        EXPECT_EQ(info.CompanyName(), "Corvellan Software");
        EXPECT_EQ(info.ProductName(), "Corvellan Organizer");
        EXPECT_EQ(info.FileVersion(), ProjectVersion);
        EXPECT_EQ(info.ProductVersion(), ProjectVersion);
        EXPECT_EQ(info.Copyright(), "Copyright (C) Corvellan Software");
        EXPECT_EQ(info.Trademarks(), "");
        EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                      .arg(info.FileMajorVer())
                      .arg(info.FileMinorVer())
                      .arg(info.FileReleaseVer())
                      .arg(info.FileBuildVer()),
                  ProjectVersion);
        EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                      .arg(info.ProductMajorVer())
                      .arg(info.ProductMinorVer())
                      .arg(info.ProductReleaseVer())
                      .arg(info.ProductBuildVer()),
                  ProjectVersion);
        EXPECT_EQ(info.FormattedFileVersion(),
                  TqvUtils::FormatVersion(QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_RELEASE, QV_VERSION_BUILD));
        EXPECT_EQ(info.FormattedProductVersion(), info.FormattedFileVersion());
        // Keys are found whatever their case. A key without a value and an empty key both give an
        // empty text.
        EXPECT_EQ(info.GetCustomKeyValue("legalcopyright"), info.Copyright());
        EXPECT_EQ(info.GetCustomKeyValue("PrivateBuild"), "");
        EXPECT_EQ(info.GetCustomKeyValue(""), "");
    }
    EXPECT_EQ(TqvVersionInfo::GetProductName(QString()), "Corvellan Organizer");
    EXPECT_EQ(TqvVersionInfo::GetFileBuildVer(program), QV_VERSION_BUILD);
}

TEST(TqvVersionInfo, OtherFilesHaveNoVersionInformation)
{
    TTestDir dir;
    // This file exists, so there is no falling back to the program: its name is kept and only the
    // information is absent. Two letters are enough content, since nothing in them can hold
    // version data.
    const QString other = dir.WriteFile("other.exe", "MZ");
    const TqvVersionInfo info(other);
    EXPECT_EQ(info.FileName(), other);
    EXPECT_FALSE(info.VersionInfoAvailable());
    EXPECT_EQ(info.ProductName(), "");
    EXPECT_EQ(info.CompanyName(), "");
    EXPECT_EQ(info.FileMajorVer(), 0);
    EXPECT_EQ(info.ProductBuildVer(), 0);
    // The formatted versions are not empty here but built from the zeros.
    EXPECT_EQ(info.FormattedFileVersion(), "0.0 (Build 0)");
    EXPECT_EQ(info.FormattedProductVersion(), "0.0 (Build 0)");
    EXPECT_EQ(info.GetCustomKeyValue("ProductName"), "");
    EXPECT_EQ(TqvVersionInfo::GetProductName(other), "");
}

} // namespace

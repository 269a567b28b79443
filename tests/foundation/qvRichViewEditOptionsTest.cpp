/*
 * Checks that the editor's default settings live in the RichViewEdit section of an ini file and
 * fall back to built-in values where nothing is stored. The fixture hands the options object an
 * in-memory ini placed in the test folder; the tests then set values through the object and
 * compare both the raw text in the ini and the value read back. It builds on the language fixture
 * because one default, the line spacing, depends on the language file that is loaded.
 */
#include "qvRichViewEditOptions.h"

#include "IniFiles.h"
#include "qvLanguageTestSupport.h"

#include <QFile>

namespace {

class RichViewEditOptionsTest : public TLanguageTest {
protected:
    void SetUp() override
    {
        TLanguageTest::SetUp();
        FIni = std::make_unique<TMemIniFile>(FDir.FilePath(QStringLiteral("Options.ini")));
        FOptions.SetIniFile(FIni.get());
    }

    // The fallback text tells a key that is missing apart from a key that is stored with an empty
    // value.
    QString Stored(const char* AKey) const
    {
        return FIni->ReadString(QStringLiteral("RichViewEdit"), QString::fromLatin1(AKey), QStringLiteral("<none>"));
    }

    // Declared before FOptions, which is given the raw pointer, so the options object is destroyed
    // before the ini it points to.
    std::unique_ptr<TMemIniFile> FIni;
    TqvRichViewEditOptions FOptions;
};

TEST_F(RichViewEditOptionsTest, DefaultsWithoutASection)
{
    EXPECT_EQ(FOptions.DefaultParaAlignment(), TRVAlignment::rvaLeft);
    EXPECT_EQ(FOptions.DefaultParaFirstIndent(), 0);
    EXPECT_EQ(FOptions.DefaultParaSpaceAfter(), 0);
    EXPECT_EQ(FOptions.DefaultParaLineSpacing(), 100);
    EXPECT_EQ(FOptions.DefaultParaLineSpacingType(), TRVLineSpacingType::rvlsPercent);
    EXPECT_EQ(FOptions.DefaultBackgroundColor(), clNone);
    EXPECT_EQ(FOptions.DefaultBackgroundStyle(), TBackgroundStyle::bsNoBitmap);
    EXPECT_EQ(FOptions.DefaultBackgroundBitmap(), QString());
    for (int32_t margin : {FOptions.DefaultLeftMargin(), FOptions.DefaultRightMargin(), FOptions.DefaultTopMargin(),
                           FOptions.DefaultBottomMargin()})
        EXPECT_EQ(margin, -1);
    // Asking for defaults must not write them: the getters above have to leave the ini without the
    // section.
    EXPECT_FALSE(FIni->SectionExists(QStringLiteral("RichViewEdit")));
}

// The line spacing of a Chinese interface (simplified or traditional) is 130;
// a stored value wins.
TEST_F(RichViewEditOptionsTest, ChineseInterfacesSpaceLinesWider)
{
    struct TCase {
        const char* File;
        const char* SubLangIDs;
        int32_t Spacing;
    };
    // German shares sublanguage 01 with traditional Chinese, so a decision made on the sublanguage
    // alone would wrongly give it 130.
    const TCase cases[] = {
        {"Chinese_Simpl.lng", "02", 130}, {"Chinese_Trad.lng", "01", 130}, {"German.lng", "01", 100}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        WriteLanguage(QString::fromLatin1(c.File), QStringLiteral("Language"),
                      QString::fromLatin1(c.File).startsWith(QLatin1String("Chinese")) ? QStringLiteral("04")
                                                                                       : QStringLiteral("07"),
                      QString::fromLatin1(c.SubLangIDs));
        TqvMultiLang::Sole()->Localize(QString::fromLatin1(c.File), false);
        // Nothing is stored yet, so the same options object has to follow each change of language
        // when it is asked.
        EXPECT_EQ(FOptions.DefaultParaLineSpacing(), c.Spacing);
    }
    // German is still loaded here, and 150 differs from both defaults, 100 and 130.
    FOptions.SetDefaultParaLineSpacing(150);
    EXPECT_EQ(FOptions.DefaultParaLineSpacing(), 150);
}

TEST_F(RichViewEditOptionsTest, EnumerationsAndColoursAreStoredAsNumbers)
{
    FOptions.SetDefaultParaAlignment(TRVAlignment::rvaJustify);
    FOptions.SetDefaultParaLineSpacingType(TRVLineSpacingType::rvlsLineHeightExact);
    FOptions.SetDefaultBackgroundStyle(TBackgroundStyle::bsBottomRight);
    FOptions.SetDefaultBackgroundColor(clYellow);
    FOptions.SetDefaultTopMargin(5);
    // The ini holds the enumerators' numeric values, so renumbering an enumeration would change
    // the meaning of files already written.
    EXPECT_EQ(Stored("DefaultParaAlignment"), QStringLiteral("3"));
    EXPECT_EQ(Stored("DefaultParaLineSpacingType"), QStringLiteral("3"));
    EXPECT_EQ(Stored("DefaultBackgroundStyle"), QStringLiteral("8"));
    EXPECT_EQ(Stored("DefaultBackgroundColor"), QString::number(clYellow));
    EXPECT_EQ(Stored("DefaultTopMargin"), QStringLiteral("5"));
    EXPECT_EQ(FOptions.DefaultParaAlignment(), TRVAlignment::rvaJustify);
    EXPECT_EQ(FOptions.DefaultBackgroundStyle(), TBackgroundStyle::bsBottomRight);
    EXPECT_EQ(FOptions.DefaultTopMargin(), 5);
}

// The picture is stored by its file name and read back from the options
// file's folder, only while it is there.
TEST_F(RichViewEditOptionsTest, TheBackgroundBitmapIsAFileBesideTheOptions)
{
    TTestDir elsewhere;
    const QString source = elsewhere.WriteFile(QStringLiteral("Paper.bmp"), "BM");
    FOptions.SetDefaultBackgroundBitmap(source);
    EXPECT_EQ(Stored("DefaultBackgroundBitmap"), QStringLiteral("Paper.bmp"));
    EXPECT_EQ(FOptions.DefaultBackgroundBitmap(), QString()); // not beside the options
    const QString beside = FDir.WriteFile(QStringLiteral("Paper.bmp"), "BM");
    // The setter is not called again: the getter looks for the stored name at each call and now
    // finds it.
    EXPECT_EQ(FOptions.DefaultBackgroundBitmap(), beside);
    FOptions.SetDefaultBackgroundBitmap(QString());
    EXPECT_EQ(Stored("DefaultBackgroundBitmap"), QString());
    EXPECT_EQ(FOptions.DefaultBackgroundBitmap(), QString());
}

TEST_F(RichViewEditOptionsTest, WithoutAFileTheDefaultsAnswerAndNothingIsWritten)
{
    TqvRichViewEditOptions options;
    options.SetDefaultLeftMargin(9);
    // The 9 is dropped without an error, so the getter still gives its default.
    EXPECT_EQ(options.DefaultLeftMargin(), -1);
    EXPECT_EQ(options.DefaultBackgroundBitmap(), QString());
}

} // namespace

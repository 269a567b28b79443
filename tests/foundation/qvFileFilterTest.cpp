/*
 * Translates dialog filters of the form description|patterns|description|patterns into name
 * filters such as "Text Files (*.txt)", and finds the place of a chosen one. The cases cover the
 * program's own filters, loosely written ones and malformed ones, which raise EConvertError. An
 * empty filter is no error and gives an empty list.
 */
#include "Exception.h"
#include "qvFileFilter.h"
#include "qvMultiLang.h"

#include <gtest/gtest.h>

TEST(qvFileFilter, TurnsTheProgramsFiltersIntoNameFilters)
{
    struct TCase {
        QString Filter;
        QStringList NameFilters;
    } cases[] = {
        {TqvRSStore::Sole()->OpenAllFilesDialogFilter(), {"All Files (*)"}},
        {TqvRSStore::Sole()->OpenCSVFileDialogFilter(), {"Comma Separated Files (*.csv *.txt)"}},
        {TqvRSStore::Sole()->OpenHtmlFileDialogFilter(), {"HTML Files (*.htm *.html)"}},
        {TqvRSStore::Sole()->OpenTextFileDialogFilter(), {"Text Files (*.txt)", "All Files (*)"}},
        {TqvRSStore::Sole()->OpenSoundFileDialogFilter(),
         {"All Music Files (*.wav *.mp3 *.wma)", "Wave Files (*.wav)", "All Files (*)"}},
        // a description without its own pattern list, blanks and empty patterns
        {"Pictures| *.png ; *.jpg ;", {"Pictures (*.png *.jpg)"}},
        // only the trailing group is the pattern list
        {"Notes (plain) (*.txt)|*.txt", {"Notes (plain) (*.txt)"}},
        {"", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TqvFileFilter::ToNameFilters(c.Filter), c.NameFilters) << c.Filter.toStdString();
    EXPECT_EQ(TqvFileFilter::ToNameFilters(TqvRSStore::Sole()->OpenPictureDialogFilter()).size(), 7);
}

TEST(qvFileFilter, MalformedFiltersRaiseAClearError)
{
    // In turn: no pattern part, a last description without patterns, an empty description, and a
    // pattern part that is blank once its separators are gone.
    for (const char* filter : {"Text Files (*.txt)", "Text Files|*.txt|All Files", "|*.txt", "Text Files|  ;  "}) {
        try {
            TqvFileFilter::ToNameFilters(QString::fromLatin1(filter));
            // Reached only when nothing was thrown.
            ADD_FAILURE() << filter;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(filter))) << e.what();
        }
    }
}

TEST(qvFileFilter, FindsTheIndexOfAChosenNameFilter)
{
    const QString filter = TqvRSStore::Sole()->OpenTextFileDialogFilter();
    // Positions count from 1, and 0 means that the name filter is not in the list.
    EXPECT_EQ(TqvFileFilter::IndexOfNameFilter(filter, QStringLiteral("Text Files (*.txt)")), 1);
    EXPECT_EQ(TqvFileFilter::IndexOfNameFilter(filter, QStringLiteral("All Files (*)")), 2);
    EXPECT_EQ(TqvFileFilter::IndexOfNameFilter(filter, QStringLiteral("Other (*.x)")), 0);
}

/*
 * Exercises the surname lookup against a second copy of its table, and the two factories that turn
 * a GUID into an implementation. The table held here is one space-separated UTF-8 string that
 * Surnames() cuts into rows; the row number then decides whether a surname must have one or two
 * characters. The abbreviations a manager gives are also compared with the initials that
 * GetPinyinInitials derives from the characters, so two independent sources of data check each
 * other. A change to the surname table therefore has to be repeated in the list, the counts and
 * the set of exceptions.
 */
#include "AbbrArithmetic.h"
#include "PinyinInitials.h"
#include "SurnameManager.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The surnames in table order: 407 single characters, then 30 compound ones.
const char KSurnameList[] = "赵 钱 孙 李 周 吴 郑 王 冯 陈 褚 卫 蒋 沈 韩 杨 朱 秦 尤 许 何 吕 施 张 孔 曹 严 华 金 魏 "
                            "陶 姜 戚 谢 邹 喻 柏 水 窦 章 "
                            "云 苏 潘 葛 奚 范 彭 郎 鲁 韦 昌 马 苗 凤 花 方 俞 任 袁 柳 酆 鲍 史 唐 费 廉 岑 薛 雷 贺 "
                            "倪 汤 滕 殷 罗 毕 郝 邬 安 常 "
                            "乐 于 时 傅 皮 卞 齐 康 伍 余 元 卜 顾 孟 平 黄 和 穆 萧 尹 姚 邵 湛 汪 祁 毛 禹 狄 米 贝 "
                            "明 臧 计 伏 成 戴 谈 宋 茅 庞 "
                            "熊 纪 舒 屈 项 祝 董 梁 杜 阮 蓝 闵 席 季 麻 强 贾 路 娄 危 江 童 颜 郭 梅 盛 林 刁 钟 徐 "
                            "邱 骆 高 夏 蔡 田 樊 胡 凌 霍 "
                            "虞 万 支 柯 昝 管 卢 莫 柯 房 裘 缪 干 解 应 宗 丁 宣 贲 邓 郁 单 杭 洪 包 诸 左 石 崔 吉 "
                            "钮 龚 程 嵇 邢 滑 裴 陆 荣 翁 "
                            "荀 羊 于 惠 甄 曲 家 封 芮 羿 储 靳 汲 邴 糜 松 井 段 富 巫 乌 焦 巴 弓 牧 隗 山 谷 车 侯 "
                            "宓 蓬 全 郗 班 仰 秋 仲 伊 宫 "
                            "宁 仇 栾 暴 甘 钭 历 戎 祖 武 符 刘 景 詹 束 龙 叶 幸 司 韶 郜 黎 蓟 溥 印 宿 白 怀 蒲 邰 "
                            "从 鄂 索 咸 籍 赖 卓 蔺 屠 蒙 "
                            "池 乔 阳 郁 胥 能 苍 双 闻 莘 党 翟 谭 贡 劳 逄 姬 申 扶 堵 冉 宰 郦 雍 却 璩 桑 桂 濮 牛 "
                            "寿 通 边 扈 燕 冀 浦 尚 农 温 "
                            "别 庄 晏 柴 瞿 阎 充 慕 连 茹 习 宦 艾 鱼 容 向 古 易 慎 戈 廖 庾 终 暨 居 衡 步 都 耿 满 "
                            "弘 匡 国 文 寇 广 禄 阙 东 欧 "
                            "殳 沃 利 蔚 越 夔 隆 师 巩 厍 聂 晁 勾 敖 融 冷 訾 辛 阚 那 简 饶 空 曾 毋 沙 乜 养 鞠 须 "
                            "丰 巢 关 蒯 相 查 后 荆 红 游 "
                            "竺 权 逮 盍 益 桓 公 "
                            "万俟 司马 上官 欧阳 夏侯 诸葛 闻人 东方 赫连 皇甫 尉迟 公羊 澹台 公冶 宗政 "
                            "濮阳 淳于 单于 太叔 申屠 公孙 仲孙 轩辕 令狐 徐离 宇文 长孙 慕容 司徒 司空 ";

QStringList Surnames()
{
    // The list ends with a space, as does each piece of the literal so that neighbouring surnames
    // do not run together; skipping empty parts drops the empty string that this last space would
    // add as a row.
    return QString::fromUtf8(KSurnameList).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(ChineseSurnameManager, KnowsSingleAndCompoundSurnames)
{
    TChineseSurnameManager manager;
    EXPECT_EQ(manager.GetSurnameManagerGUID(), TGUID(QStringLiteral("{053E96C7-6E09-4EF3-A722-CD818A949C7E}")));
    // Two is the length of a compound surname such as 欧阳; the length is counted in QString
    // characters, not in UTF-8 bytes.
    EXPECT_EQ(manager.MaxSurnameWideStrLen(), 2);
    struct TCase {
        const char* Text;
        bool Surname;
        // Compared as a list, so the order of the readings counts: 长孙 must give "cs" before "zs".
        // Text that is no surname gives an empty list.
        QStringList Abbr;
    } cases[] = {
        {"欧阳", true, {"oy"}},
        {"长孙", true, {"cs", "zs"}},
        {"单于", true, {"dy", "cy"}},
        {"澹台", true, {"dt", "tt"}},
        {"万俟", true, {"wq"}},
        {"单", true, {"d", "s"}},
        {"乐", true, {"l", "y"}},
        {"曾", true, {"z"}},
        {"赵", true, {"z"}},
        {"华", true, {"h"}},
        // Written twice in the table: the first row answers.
        {"柯", true, {"k"}},
        {"于", true, {"y"}},
        {"郁", true, {"y"}},
        {"欧", true, {"o"}},
        // No surnames: given names, a surname with more, Latin text, nothing.
        {"三", false, {}},
        {"欧阳修", false, {}},
        {"Smith", false, {}},
        {"", false, {}},
    };
    for (const TCase& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(manager.IsSurname(text), c.Surname) << c.Text;
        EXPECT_EQ(manager.GetSurnameAbbr(text), c.Abbr) << c.Text;
    }
}

// Every row of the table: a known surname whose abbreviations have one lower-case
// letter per character, and, as a check of the data, whose initials include
// those of the character readings, except for the surnames read otherwise than
// their characters are in general.
TEST(ChineseSurnameManager, EveryRowIsASurnameWithInitialsOfItsReadings)
{
    TChineseSurnameManager manager;
    const QStringList surnames = Surnames();
    // The row index decides the expected length below, so a wrong number of rows ends the test
    // here: 407 single plus 30 compound surnames make 437.
    ASSERT_EQ(surnames.size(), 437);
    EXPECT_EQ(TChineseSurnameManager::SurnameCount(), 437);
    // Three surnames stand twice in the list, 柯, 于 and 郁, so the 437 rows hold 434 different
    // texts.
    EXPECT_EQ(QSet<QString>(surnames.begin(), surnames.end()).size(), 434);
    // For these surnames the comparison below is turned round: the general initials must be
    // missing from the abbreviations. An entry that is no longer an exception fails the test just
    // as a missing one does.
    const QSet<QString> readOtherwise = {
        QStringLiteral("曾"), QStringLiteral("阚"),   QStringLiteral("乜"),   QStringLiteral("蔚"),
        QStringLiteral("隗"), QStringLiteral("皇甫"), QStringLiteral("尉迟"),
    };
    const QRegularExpression letters(QStringLiteral("^[a-z]+$"));
    for (int row = 0; row < surnames.size(); ++row) {
        const QString& surname = surnames[row];
        // Row 406 is the last single surname and row 407 the first compound one, 万俟. The message
        // prints row + 1, the position counted from one.
        EXPECT_EQ(surname.size(), row < 407 ? 1 : 2) << row + 1;
        EXPECT_TRUE(manager.IsSurname(surname)) << surname.toStdString();
        const QStringList abbrs = manager.GetSurnameAbbr(surname);
        // With an empty list the loop below would check nothing and pass, so the test stops
        // instead.
        ASSERT_FALSE(abbrs.isEmpty()) << surname.toStdString();
        for (const QString& abbr : abbrs) {
            EXPECT_EQ(abbr.size(), surname.size()) << surname.toStdString();
            EXPECT_TRUE(letters.match(abbr).hasMatch()) << surname.toStdString();
        }
        const QString initials = GetPinyinInitials(surname, 0);
        // Both sides must agree: 赵 has "z" in both sources and is not in the set, while 曾 has "z"
        // as a surname, is in the set, and must get other initials from its character.
        EXPECT_EQ(abbrs.contains(initials), !readOtherwise.contains(surname))
            << surname.toStdString() << " " << initials.toStdString();
    }
}

TEST(SurnameAndAbbreviationFactories, MakeTheImplementationOfItsGUIDOnly)
{
    const QString surnames = QStringLiteral("{053E96C7-6E09-4EF3-A722-CD818A949C7E}");
    const QString abbrs = QStringLiteral("{9FBBC9F2-6363-48AF-AFF7-D62C7B026CAB}");
    // Each text goes to both factories, and the two flags say which of them must answer with an
    // object. A GUID in lower case is accepted; one digit too few or a character that is no
    // hexadecimal digit gives null, not an exception.
    struct TCase {
        QString Text;
        bool Surnames;
        bool Abbrs;
    } cases[] = {
        {surnames, true, false},
        {abbrs, false, true},
        {surnames.toLower(), true, false},
        {QString(), false, false},
        {QStringLiteral("Chinese"), false, false},
        {QStringLiteral("{053E96C7-6E09-4EF3-A722-CD818A949C7}"), false, false},
        {QStringLiteral("{053E96C7-6E09-4EF3-A722-CD818A949C7X}"), false, false},
        {QStringLiteral("{00000000-0000-0000-0000-000000000000}"), false, false},
        {QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), false, false},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TSurnameManager> manager = TSurnameManagerFactory::CreateSurnameManager(c.Text);
        EXPECT_EQ(manager != nullptr, c.Surnames) << c.Text.toStdString();
        // The expectation above does not stop the test, so a null result has to be kept from being
        // dereferenced.
        if (manager) {
            EXPECT_EQ(manager->GetSurnameManagerGUID(), TGUID(surnames));
        }
        std::unique_ptr<TAbbrArithmetic> abbr = TAbbrArithmeticFactory::CreateAbbrArithmetic(c.Text);
        EXPECT_EQ(abbr != nullptr, c.Abbrs) << c.Text.toStdString();
        if (abbr) {
            EXPECT_EQ(abbr->GetAbbrArithmeticGUID(), TGUID(abbrs));
        }
    }
    // The same choice by the GUIDs the classes report themselves, including the GUID of the other
    // factory's class, which must give null.
    EXPECT_NE(TSurnameManagerFactory::CreateSurnameManager(TChineseSurnameManager::ClassGUID()), nullptr);
    EXPECT_EQ(TSurnameManagerFactory::CreateSurnameManager(TGUID()), nullptr);
    EXPECT_EQ(TSurnameManagerFactory::CreateSurnameManager(TChineseAbbrArithmetic::ClassGUID()), nullptr);
    EXPECT_NE(TAbbrArithmeticFactory::CreateAbbrArithmetic(TChineseAbbrArithmetic::ClassGUID()), nullptr);
    EXPECT_EQ(TAbbrArithmeticFactory::CreateAbbrArithmetic(TGUID()), nullptr);
    EXPECT_EQ(TAbbrArithmeticFactory::CreateAbbrArithmetic(TChineseSurnameManager::ClassGUID()), nullptr);
}

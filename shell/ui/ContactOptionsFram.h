#pragma once

// The contacts page of the options dialog (how names are entered and ordered,
// the titles of the four instant-messenger fields of the open data file, the
// default reminder lead times, country and mailing address) and its child
// page, the order in which the parts of an address are entered.

#include "ContactTypes.h"
#include "OptionsBaseFram.h"
#include "StringList.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TqvGroupLine;

class TContactOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TContactOptionsFrame(QWidget* AOwner = nullptr);
    ~TContactOptionsFrame() override;

    // The contact record kind's plural name.
    QString GetTitle() override;
    // Each messenger title, trimmed, must be there and differ from the others
    // (letter case ignored); checked only while a data file is open.
    void CheckData(const TShowOptionsFrameProc& AShowOptionsFrameProc) override;
    void Initialize() override;
    // okContact when anything differs from what is stored. The messenger
    // titles are written only by the database administrator, and only while
    // a data file is open.
    TOptionsKinds SaveData() override;

    // The spin edits' validation: the typed text as a number within limits.
    void SpinEditValidate(QSpinBox* ASpinEdit);

protected:
    // The logged-in user of the open data file is its database administrator.
    virtual bool IsAdministrator() const;

private:
    // The open file's shared settings are loaded.
    static bool MessengerTitlesAvailable();
    QStringList MessengerTitles() const;
    static QStringList StoredMessengerTitles();
    static void FillList(QComboBox* AList, const TStringList& AItems, int AIndex);

    TStringList FEnterContactNameKinds;
    TStringList FEnterPartialNameOrders;
    TStringList FFullNameOrders;
    TStringList FEngFullNameOrders;
    TStringList FContactTitleOrders;

    TqvGroupLine* glNameTitle = nullptr;
    QComboBox* cbEnterContactNameKind = nullptr;
    QComboBox* cbEnterPartialNameOrder = nullptr;
    QComboBox* cbDefaultFullNameOrder = nullptr;
    QComboBox* cbDefaultEngFullNameOrder = nullptr;
    QLabel* lblDefaultContactTitleOrder = nullptr;
    QComboBox* cbDefaultContactTitleOrder = nullptr;
    TqvGroupLine* glIM = nullptr;
    std::array<QLineEdit*, 4> edtIMTitles{};
    TqvGroupLine* glOther = nullptr;
    QSpinBox* edtDefaultRemindBirthdayBeforeDays = nullptr;
    QSpinBox* edtDefaultRemindAnniversaryBeforeDays = nullptr;
    QLineEdit* edtDefaultCountry = nullptr;
    QComboBox* cbDefaultMailingAddress = nullptr;
};

class TContactAddressOrderOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TContactAddressOrderOptionsFrame(QWidget* AOwner = nullptr);
    ~TContactAddressOrderOptionsFrame() override;

    // "Address Layout".
    QString GetTitle() override;
    void Initialize() override;
    // okContact when the order differs from the stored one.
    TOptionsKinds SaveData() override;

    void MoveUp();
    void MoveDown();

private:
    void UpdateButtons();
    void ExchangeWith(int AOffset);

    std::unique_ptr<TEnterAddressOrder> FEnterAddressOrder;
    TqvGroupLine* glAddressEnterOrder = nullptr;
    QListWidget* lbAddressParts = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
};

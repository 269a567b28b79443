#pragma once

#include <QFrame>

enum class TqvSepLineOrientation { sloHorizontal, sloVertical };

// A separator line two pixels thick, drawn as a bevel or in the skin's
// separator colours.
class TqvSepLine : public QFrame {
    Q_OBJECT
public:
    explicit TqvSepLine(QWidget* AParent = nullptr);

    TqvSepLineOrientation Orientation() const { return FOrientation; }
    // A line two pixels long or less is stretched to 60 along the new direction.
    void SetOrientation(TqvSepLineOrientation AOrientation);
    bool OfficeSectionStyle() const { return FOfficeSectionStyle; }
    void SetOfficeSectionStyle(bool AValue);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    void ApplyOrientation();

    TqvSepLineOrientation FOrientation = TqvSepLineOrientation::sloHorizontal;
    bool FOfficeSectionStyle = false;
    bool FApplying = false;
};

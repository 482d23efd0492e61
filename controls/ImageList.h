#pragma once
#include "VeneerGlobal.h"

#include <QList>
#include <QObject>
#include <QPixmap>

// An image collection a container hands to its controls; items are numbered from 1.
// Give it an objectName so that MenuButtonControl can find it by name.
class VENEER_EXPORT ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_pictures.size()); }
    void add(const QPixmap& picture) { m_pictures.append(picture); }
    void clear() { m_pictures.clear(); }
    // Item `index` (1-based); a null picture when out of range.
    QPixmap picture(int index) const;

    // The library's clothing icons laid out for MenuButtonControl: icon n (1 shirt, 2 trousers,
    // 3 jacket, 4 dress) has its list image at 3n-2, a spare at 3n-1 and its face image at 3n.
    static ImageList* clothingIcons(QObject* parent, const QSize& listSize = {24, 24},
                                    const QSize& faceSize = {32, 32});
    // Menu-style faces: normal, selected, disabled (items 1, 2, 3).
    static ImageList* menuFaces(QObject* parent, const QSize& size = {32, 32});

private:
    QList<QPixmap> m_pictures;
};

// The level meter: a tuning-eye valve lying in a chrome bezel. Two green phosphor bars grow from
// the ends toward the middle with the level; frame 0 is silence, frame 19 the bars meeting.

#include "Artwork.h"
#include "Materials.h"

namespace artwork
{
void paintValve (juce::Image& image, int frame)
{
    const float level = float (frame) / 19.0f;
    const auto bounds = image.getBounds().toFloat();
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffa8acb0));
    g.fillRoundedRectangle (bounds.reduced (2.0f), 18.0f);
    g.setColour (juce::Colour (0xff0b0d0c));
    const auto tube = bounds.reduced (22.0f, 26.0f);
    g.fillRoundedRectangle (tube, tube.getHeight() * 0.5f);
    const float gap = (1.0f - level) * tube.getWidth() * 0.8f;
    g.setColour (juce::Colour (0xff6dff9e));
    g.fillRect (tube.getX() + 10, tube.getCentreY() - 10, tube.getWidth() * 0.5f - gap * 0.5f - 10, 20.0f);
    g.fillRect (tube.getCentreX() + gap * 0.5f, tube.getCentreY() - 10, tube.getWidth() * 0.5f - gap * 0.5f - 10, 20.0f);
}
} // namespace artwork

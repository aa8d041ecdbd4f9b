// The configuration plug-in's window icon, drawn on 48 x 48: an instrument's front panel with
// three setting sliders, each at its own place.
inline Colour SetupIcon(double x, double y)
{
    if (x < 3 || x > 45 || y < 5 || y > 43)
        return {0, 0, 0, 0};
    // A panel with rounded corners and a darker rim.
    const double r = 5.0;
    const double cx = std::fmin(std::fmax(x, 3 + r), 45 - r);
    const double cy = std::fmin(std::fmax(y, 5 + r), 43 - r);
    const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (d > r)
        return {0, 0, 0, 0};
    if (d > r - 1.5 || x < 4.5 || x > 43.5 || y < 6.5 || y > 41.5)
        return {40, 50, 70, 1};
    static const double rows[3] = {14.0, 24.0, 34.0};
    static const double knobs[3] = {30.0, 16.0, 24.0};
    for (int i = 0; i < 3; ++i)
    {
        const double kx = x - knobs[i], ky = y - rows[i];
        if (kx * kx + ky * ky <= 3.6 * 3.6)
            return kx * kx + ky * ky <= 2.4 * 2.4 ? Colour{245, 150, 50, 1}
                                                  : Colour{150, 80, 20, 1};
        if (x >= 9 && x <= 39 && std::fabs(y - rows[i]) <= 1.0)
            return x <= knobs[i] ? Colour{70, 170, 230, 1} : Colour{170, 180, 195, 1};
    }
    return {225, 230, 238, 1};
}

inline bool WriteSetupPicture(const std::string& toolbarDir)
{
    return Write(toolbarDir + "/../addon_setup.png", Png(Render(SetupIcon, IconSize), IconSize));
}

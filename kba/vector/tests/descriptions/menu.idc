<ID>
  <ToolMenu>
    <MenuItem><Name>Shapes</Name><Hint>Standard shapes</Hint><Bitmap>shapes.bmp</Bitmap>
      <MenuItem><Name>Star</Name><Command>Shapes:Star</Command><CommandEnabler>Shapes:CanStar</CommandEnabler></MenuItem>
      <MenuItem><Hint>no name, gone</Hint></MenuItem>
      <MenuItem><Name>Polygon</Name><Command>Shapes:Polygon</Command></MenuItem>
    </MenuItem>
    <MenuItem><Hint>a nameless submenu goes with its items</Hint>
      <MenuItem><Name>Lost</Name><Command>Lost:Item</Command></MenuItem>
    </MenuItem>
    <MenuItem><Name>Calendar</Name><Name>Second name</Name><Command>Calendar:New</Command></MenuItem>
  </ToolMenu>
</ID>
<ToolMenu><MenuItem><Name>Outside the description</Name></MenuItem></ToolMenu>

<ID>
  <CommandProviderList>
    <CommandProvider><Name>Shape</Name><CLSID>{5E1C7A10-0000-4000-8000-000000037001}</CLSID></CommandProvider>
    <CommandProvider><Name>ShapeExtra</Name><CLSID>{5E1C7A10-0000-4000-8000-000000037002}</CLSID></CommandProvider>
    <CommandProvider><Name>Plain</Name><CLSID>{5E1C7A10-0000-4000-8000-000000037003}</CLSID></CommandProvider>
    <CommandProvider><Name>Missing</Name><CLSID>{5E1C7A10-0000-4000-8000-000000037004}</CLSID></CommandProvider>
    <CommandProvider><Name>Engine</Name><CLSID>{1B049201-F66C-4D95-96A6-33FFED8FBA28}</CLSID></CommandProvider>
  </CommandProviderList>
  <ToolMenu>
    <MenuItem><Name>Zebra</Name><Hint>The last plain entry</Hint><Command>Shape::Draw(zebra);</Command></MenuItem>
    <MenuItem><Name>Arrange</Name>
      <MenuItem><Name>Stack</Name><Command>ShapeEx::Stack;</Command></MenuItem>
      <MenuItem><Name>Align</Name></MenuItem>
    </MenuItem>
    <MenuItem><Name>Apple</Name><Command>Shape::Fail; Shape::Never;</Command></MenuItem>
    <MenuItem><Name>Apple</Name><Hint>The second apple</Hint></MenuItem>
    <MenuItem><Name>Bend</Name><MenuItem><Name>Curve</Name></MenuItem></MenuItem>
  </ToolMenu>
</ID>

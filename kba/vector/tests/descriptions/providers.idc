<ID>
  <CommandProviderList>
    <CommandProvider><Name>Shapes</Name><CLSID>{5C0E1A01-7B21-4C3D-9A11-202612310001}</CLSID></CommandProvider>
    <CommandProvider><Name>Spaced</Name><CLSID> {5C0E1A01-7B21-4C3D-9A11-202612310002} </CLSID></CommandProvider>
    <CommandProvider><Name>Broken</Name><CLSID>
{5C0E1A01-7B21-4C3D-9A11-202612310003}</CLSID></CommandProvider>
    <CommandProvider><CLSID>{5C0E1A01-7B21-4C3D-9A11-202612310004}</CLSID></CommandProvider>
    <CommandProvider><Name>Zero</Name><CLSID>{00000000-0000-0000-0000-000000000000}</CLSID></CommandProvider>
    <CommandProvider><Name>Old name</Name><Name>Calendar</Name><CLSID>{5C0E1A01-7B21-4C3D-9A11-202612310005}</CLSID></CommandProvider>
  </CommandProviderList>
</ID>

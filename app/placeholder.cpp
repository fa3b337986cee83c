// Replaced as the application shell lands.

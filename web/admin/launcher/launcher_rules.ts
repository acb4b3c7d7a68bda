// The rules of the launcher releases tab: the publish form, the build number field and the texts
// built from the release list.
export const LAUNCHER_FILE_NAME = 'tovren-launcher.exe';
export const LAUNCHER_BUILD_FOLDER = 'build/';
// Builds the launcher and publishes it with the web API's own publish route.
export const RELEASE_COMMAND =
  'cmake --build build -j4 && curl -H "Authorization: Bearer $TOVREN_TOKEN" -F version=0.1.1 -F buildNumber=2 -F releaseNotes= -F "file=@build/tovren-launcher;filename=tovren-launcher.exe" "$TOVREN_API/admin/launcher/publish"';

// Whatever the chosen file is called, the web API stores it under the one name updaters fetch.
export function publishForm(version: string, buildNumber: number, releaseNotes: string, file: Blob): FormData {
  const form = new FormData();
  form.append('version', version);
  form.append('buildNumber', String(buildNumber));
  form.append('releaseNotes', releaseNotes);
  form.append('file', file, LAUNCHER_FILE_NAME);
  return form;
}

// Text that does not parse, and 0, become 1; the field's minimum stops anything below.
export function parseBuildNumber(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) && value !== 0 ? value : 1;
}

export function releaseCount(count: number): string {
  return `${count} ${count === 1 ? 'Release' : 'Releases'}`;
}

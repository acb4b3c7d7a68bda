// The engines and storage tab: the Godot editor (not for playtesters) and the games folder.
import { DEFAULT_GAMES_DIR_TEXT } from '../../install/install_dir';
import type { LauncherSettings } from '../../native/types';
import { Section, TextField } from './settings_ui';

// An example in the layout the Linux build searches (~/Data stands for C:\Data).
const GODOT_EXAMPLE = '~/Data/Godot451/Godot_v4.5.1-stable_linux.x86_64';

export interface EnginesStorageTabProps {
  working: LauncherSettings;
  edit: (patch: Partial<LauncherSettings>) => void;
  playtester: boolean;
}

export function EnginesStorageTab({ working, edit, playtester }: EnginesStorageTabProps) {
  return (
    <div className="space-y-4">
      {!playtester && (
        <Section title="Game Engine Executable Paths">
          <TextField
            label="Godot Editor Executable Path"
            value={working.godotExecutablePath ?? ''}
            placeholder={GODOT_EXAMPLE}
            note="Leave blank to auto-detect from PATH or standard directories (e.g. ~/Data/Godot451)."
            onChange={(event) => edit({ godotExecutablePath: event.target.value })}
          />
        </Section>
      )}
      <Section title="Packaged Games Installation Directory">
        <TextField
          label="Default Games Directory"
          required
          value={working.defaultInstallDir ?? ''}
          placeholder={DEFAULT_GAMES_DIR_TEXT}
          note="This is where packaged game builds downloaded from Cloudflare R2 will be extracted and installed."
          onChange={(event) => edit({ defaultInstallDir: event.target.value })}
        />
      </Section>
    </div>
  );
}

// "Packaged Setup (Binary Builds)": the switch and, while it is on, the storage card, the
// executable path and the channels.
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import type { TitleEditor } from '../titles/useTitleEditor';
import { switchPackaged } from '../titles/title_rules';
import { LABEL, MONO_INPUT, SECTION, SECTION_TITLE } from '../ui/styles';
import { Switch } from '../ui/Switch';
import { channelsOf } from './build_rules';
import { ChannelList } from './ChannelList';
import { StorageCard } from './StorageCard';
import type { Builds } from './useBuilds';

export function PackagedSection({ editor, builds }: { editor: TitleEditor; builds: Builds }) {
  const config = editor.titleForm.packagedConfig;
  const enabled = config?.enabled === true;
  return (
    <section className={SECTION}>
      <div className="flex items-center justify-between gap-3">
        <h3 className={SECTION_TITLE}>
          <Icon name="download" className="h-4 w-4 text-orange-400" />
          Packaged Setup (Binary Builds)
        </h3>
        <Switch label="Packaged Setup" checked={enabled} onChange={(on) => editor.setTitleForm((form) => ({ ...form, packagedConfig: switchPackaged(form.packagedConfig, on) }))} />
      </div>
      {enabled && (
        <div className="mt-3 space-y-3" data-testid="packaged-builds">
          <StorageCard summary={builds.summary} loading={builds.storageLoading} onRefresh={() => void builds.loadStorageSummary()} />
          <div>
            <label htmlFor="packaged-executable" className={LABEL}>
              Executable Relative Path (e.g. Windows/Tessivane.exe)
            </label>
            <input
              id="packaged-executable"
              className={MONO_INPUT}
              value={config?.executableRelativePath ?? ''}
              onChange={(event) => {
                const executableRelativePath = event.target.value;
                editor.setTitleForm((form) => ({ ...form, packagedConfig: { ...switchPackaged(form.packagedConfig, true), ...form.packagedConfig, executableRelativePath } }));
              }}
            />
          </div>
          <ChannelList channels={channelsOf(editor.titleForm)} deletingChannel={builds.deletingChannel} onUpload={builds.openBuildUpload} onDelete={(channel) => void builds.deleteBuildArchive(channel)} />
          <ErrorLine text={builds.deleteError} />
        </div>
      )}
    </section>
  );
}

// "Build Archive File (.zip)": a zone to click or drop an archive on.
import { useRef } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LABEL } from '../ui/styles';
import { formatStorageBytes } from '../storage_bytes';
import type { Builds } from './useBuilds';

export function DropZone({ builds }: { builds: Builds }) {
  const picker = useRef<HTMLInputElement>(null);
  const { file, uploading, dragOver } = builds;
  const browse = () => {
    if (!uploading) picker.current?.click();
  };
  return (
    <div>
      <span className={LABEL}>Build Archive File (.zip)</span>
      {/* Outside the zone, so the picker's own click does not reach the zone again. */}
      <input
        ref={picker}
        type="file"
        accept=".zip"
        aria-label="Build Archive File (.zip)"
        className="hidden"
        onChange={(event) => builds.chooseFile(event.target.files)}
      />
      <div
        tabIndex={0}
        data-testid="drop-zone"
        onClick={browse}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            browse();
          }
        }}
        onDragOver={(event) => {
          event.preventDefault();
          if (!uploading) builds.setDragOver(true);
        }}
        onDragLeave={() => builds.setDragOver(false)}
        onDrop={(event) => {
          event.preventDefault();
          builds.setDragOver(false);
          if (!uploading) builds.chooseFile(event.dataTransfer.files);
        }}
        className={`flex cursor-pointer flex-col items-center gap-1 rounded-lg border-2 border-dashed p-5 text-center ${dragOver ? 'border-orange-400 bg-orange-500/10' : 'border-border bg-background hover:border-slate-500'}`}
      >
        {dragOver ? (
          <>
            <Icon name="download" className="h-6 w-6 text-orange-400" />
            <p className="text-sm font-semibold text-orange-300">Drop .zip build archive here!</p>
            <p className="text-[11px] text-slate-400">Release the mouse to load this archive</p>
          </>
        ) : file ? (
          <>
            <Icon name="check" className="h-6 w-6 text-emerald-400" />
            <p className="text-sm font-semibold text-white" data-testid="chosen-archive">
              {file.name}
            </p>
            <p className="text-[11px] text-slate-400">{formatStorageBytes(file.size)} • Ready to upload</p>
            <button
              type="button"
              disabled={uploading}
              className="mt-1 rounded px-2 py-0.5 text-xs font-semibold text-blue-300 hover:bg-surfaceHover disabled:opacity-50"
              onClick={(event) => {
                event.stopPropagation();
                builds.clearFile();
                if (picker.current) picker.current.value = '';
              }}
            >
              Change
            </button>
          </>
        ) : (
          <>
            <Icon name="upload" className="h-6 w-6 text-slate-400" />
            <p className="text-sm text-slate-200">
              <span className="font-semibold text-blue-300">Click to browse</span> or drag &amp; drop packaged game .zip
            </p>
            <p className="text-[11px] text-slate-500">Supports multi-gigabyte archives chunked directly to Cloudflare R2</p>
          </>
        )}
      </div>
    </div>
  );
}

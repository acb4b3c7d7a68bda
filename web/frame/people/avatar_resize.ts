// Prepares an avatar picture for upload: a centred square, never enlarged, as WebP where the
// web view can encode it and JPEG otherwise.

export interface ResizedAvatar {
  blob: Blob;
  dataUrl: string;
  width: number;
  height: number;
  sizeBytes: number;
  mimeType: string;
}

export interface SquareCrop {
  sx: number;
  sy: number;
  side: number;
  output: number;
}

export function squareCrop(width: number, height: number, maxSize: number): SquareCrop {
  const side = Math.min(width, height);
  return { sx: Math.round((width - side) / 2), sy: Math.round((height - side) / 2), side, output: Math.min(side, maxSize) };
}

function loadImage(file: Blob): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(file);
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(url);
      resolve(image);
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error('Failed to load image file. It may be corrupted or in an unsupported format.'));
    };
    image.src = url;
  });
}

function dataUrlToBlob(dataUrl: string): Blob {
  const [head, data] = dataUrl.split(',', 2);
  const type = /^data:([^;,]+)/.exec(head)?.[1] ?? 'application/octet-stream';
  const binary = atob(data ?? '');
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

export async function resizeAvatarImage(file: File | Blob, maxSize = 256, quality = 0.85): Promise<ResizedAvatar> {
  if (!file.type || !file.type.startsWith('image/')) throw new Error('Please select a valid image file (PNG, JPG, WebP, etc.)');
  const image = await loadImage(file);
  const width = image.naturalWidth || image.width;
  const height = image.naturalHeight || image.height;
  if (!width || !height) throw new Error('Could not read image dimensions');
  const crop = squareCrop(width, height, maxSize);
  const canvas = document.createElement('canvas');
  canvas.width = crop.output;
  canvas.height = crop.output;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Canvas 2D context not available');
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(image, crop.sx, crop.sy, crop.side, crop.side, 0, 0, crop.output, crop.output);
  let mimeType = 'image/webp';
  let dataUrl = canvas.toDataURL(mimeType, quality);
  if (!dataUrl.startsWith('data:image/webp')) {
    mimeType = 'image/jpeg';
    dataUrl = canvas.toDataURL(mimeType, quality);
  }
  const fromCanvas = await new Promise<Blob | null>((resolve) => {
    try {
      canvas.toBlob((blob) => resolve(blob), mimeType, quality);
    } catch {
      resolve(null);
    }
  });
  const blob = fromCanvas ?? dataUrlToBlob(dataUrl);
  return { blob, dataUrl, width: crop.output, height: crop.output, sizeBytes: blob.size, mimeType: blob.type || mimeType };
}

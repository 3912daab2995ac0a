// Two- and three-dimensional grids and blocks: every point is reached by
// exactly one thread, which finds its coordinates from threadIdx, blockIdx and
// blockDim in y and z as well as x.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include "sample_checks.h"

enum { ROWS = 37, COLUMNS = 29, NX = 10, NY = 5, NZ = 3 };

__global__ void transpose(const double* in, double* out, int rows, int columns) {
    const int column = blockIdx.x * blockDim.x + threadIdx.x;
    const int row = blockIdx.y * blockDim.y + threadIdx.y;
    if (row < rows && column < columns)
        out[column * rows + row] = in[row * columns + column];
}

__global__ void label(int* cells, int* hits, int* shape, int nx, int ny, int nz) {
    const int x = blockIdx.x * blockDim.x + threadIdx.x;
    const int y = blockIdx.y * blockDim.y + threadIdx.y;
    const int z = blockIdx.z * blockDim.z + threadIdx.z;
    if (x == 0 && y == 0 && z == 0) {
        shape[0] = blockDim.x;
        shape[1] = blockDim.y;
        shape[2] = blockDim.z;
        shape[3] = gridDim.x;
        shape[4] = gridDim.y;
        shape[5] = gridDim.z;
    }
    if (x < nx && y < ny && z < nz) {
        const int cell = (z * ny + y) * nx + x;
        cells[cell] = x + 100 * y + 10000 * z;
        atomicAdd(&hits[cell], 1);
    }
}

int main(void) {
    double in[ROWS * COLUMNS], out[ROWS * COLUMNS];
    for (int i = 0; i < ROWS * COLUMNS; ++i)
        in[i] = sqrt((double)i);
    double *in_dev, *out_dev;
    CHECK(cudaMalloc(&in_dev, sizeof in));
    CHECK(cudaMalloc(&out_dev, sizeof out));
    CHECK(cudaMemcpy(in_dev, in, sizeof in, cudaMemcpyHostToDevice));
    const dim3 tile(8, 8);
    transpose<<<dim3((COLUMNS + 7) / 8, (ROWS + 7) / 8), tile>>>(in_dev, out_dev, ROWS, COLUMNS);
    CHECK(cudaGetLastError());
    CHECK(cudaMemcpy(out, out_dev, sizeof out, cudaMemcpyDeviceToHost));
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column)
            expect(out[column * ROWS + row] == in[row * COLUMNS + column], "transpose", row * COLUMNS + column);

    int cells[NX * NY * NZ], hits[NX * NY * NZ], shape[6];
    int *cells_dev, *hits_dev, *shape_dev;
    CHECK(cudaMalloc(&cells_dev, sizeof cells));
    CHECK(cudaMalloc(&hits_dev, sizeof hits));
    CHECK(cudaMalloc(&shape_dev, sizeof shape));
    CHECK(cudaMemset(hits_dev, 0, sizeof hits));
    label<<<dim3(3, 2, 2), dim3(4, 3, 2)>>>(cells_dev, hits_dev, shape_dev, NX, NY, NZ);
    CHECK(cudaGetLastError());
    CHECK(cudaDeviceSynchronize());
    CHECK(cudaMemcpy(cells, cells_dev, sizeof cells, cudaMemcpyDeviceToHost));
    CHECK(cudaMemcpy(hits, hits_dev, sizeof hits, cudaMemcpyDeviceToHost));
    CHECK(cudaMemcpy(shape, shape_dev, sizeof shape, cudaMemcpyDeviceToHost));
    for (int z = 0; z < NZ; ++z)
        for (int y = 0; y < NY; ++y)
            for (int x = 0; x < NX; ++x) {
                const int cell = (z * NY + y) * NX + x;
                expect(cells[cell] == x + 100 * y + 10000 * z, "label", cell);
                expect(hits[cell] == 1, "hit count", cell);
            }
    const int expectedShape[6] = {4, 3, 2, 3, 2, 2};
    for (int i = 0; i < 6; ++i)
        expect(shape[i] == expectedShape[i], "shape", i);
    return verdict("grid3d");
}
